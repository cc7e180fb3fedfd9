#include "database/StreamedRowsModel.h"

#include <QTimer>

namespace {
// Rows read per turn of the event loop in the background: small enough that
// a turn stays short on a server (the window paints its first rows and
// answers the user between batches), large enough that the rest arrives soon.
constexpr qsizetype kBackgroundBatch = 250;
}

void StreamedRowsModel::scheduleFetch()
{
    if (m_fetchScheduled || !m_rs || !m_rs->isFetching())
        return;
    m_fetchScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_fetchScheduled = false;
        takeFetched(kBackgroundBatch);
        scheduleFetch();
    });
}

void StreamedRowsModel::takeFetched(qsizetype batch)
{
    if (!m_rs || m_rs->State() == 0)
        return;
    QString failure;
    if (m_rs->isFetching()) {
        try {
            m_rs->fetchMore(batch);
        } catch (const ado::Error &e) {
            failure = e.description();
        }
    }
    const int now = int(m_rs->fetchedCount());
    if (now > m_rows) {
        beginInsertRows({}, m_rows, now - 1);
        m_rows = now;
        endInsertRows();
    } else if (now < m_rows) {
        // Rows left the recordset (a deleted record) without a new recordset.
        beginResetModel();
        m_rows = now;
        endResetModel();
    }
    if (!failure.isEmpty())
        emit fetchFailed(failure);
}

void StreamedRowsModel::fetchAll()
{
    takeFetched(-1);
}

bool StreamedRowsModel::endRead()
{
    if (!m_rs || m_rs->State() == 0)
        return false;
    const bool cut = m_rs->endRead();
    // Rows read but not yet taken into the model are shown with the others.
    takeFetched(0);
    return cut;
}

bool StreamedRowsModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_rs && m_rs->State() != 0 && (m_rs->isFetching() || m_rs->fetchedCount() > m_rows);
}

void StreamedRowsModel::fetchMore(const QModelIndex &parent)
{
    if (!parent.isValid())
        takeFetched(kFetchBatch);
}

#include "moc_StreamedRowsModel.cpp"
