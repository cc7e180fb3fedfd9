#pragma once

#include "platform/ado/Recordset.h"

#include <QAbstractTableModel>

// A table model over a recordset that may still be reading its rows: it shows
// the rows read so far, reads more as the view asks (fetchMore) and, a batch
// at a time, in the background, and reports a failed read of the rest.
class StreamedRowsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Reads every row of the recordset (before a count, a search or a move
    // to the last row, which need all of them).
    void fetchAll();
    // Ends the recordset's read where it stands (before a reload, whose
    // statements would otherwise read the rest of this list first). The
    // rows and columns read so far stay; true when rows were left unread.
    bool endRead();
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // Rows read at a time when the view asks for more.
    static constexpr int kFetchBatch = 2000;

signals:
    // Reading the rest of the rows failed; the rows read so far stay.
    void fetchFailed(const QString &message);

protected:
    // Takes up to `batch` more rows (all when batch < 0) into the model.
    void takeFetched(qsizetype batch);
    // Reads the rest in the background, a batch per turn of the event loop.
    void scheduleFetch();

    ado::RecordsetPtr m_rs;
    int m_rows = 0;

private:
    bool m_fetchScheduled = false;
};
