#pragma once

#include "items/ItemSearch.h"

#include <QDialog>
#include <QList>
#include <QElapsedTimer>
#include <functional>
#include <memory>
#include <optional>

class ItemListModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class QTreeView;

// The item picker: searches the items, shows one price chosen from the
// price list and hands the chosen items to the open document editor of the
// caller's kind. The caller sets the public members and runs exec(); the
// window stays open while the user adds items.
class ProductListN : public QDialog
{
    Q_OBJECT
public:
    explicit ProductListN(QWidget *parent = nullptr);

    QString pbRegim;
    int pbLocation = 0;
    QString pbLocationName;
    int pbInvoiceCustomer = 0;

    QLineEdit *txtItem;
    QLineEdit *txtDescription;
    QLineEdit *txtDepartment;
    QPushButton *cmdDepartment;
    QRadioButton *optMatch[3];
    QCheckBox *chkOnHand;
    QCheckBox *chkWithFind;
    QComboBox *cboPrices;
    QLabel *lblWait;
    QTreeView *ListView1;
    QLabel *lblHint;
    QLabel *lblRecords;
    QPushButton *cmdSearch;
    QPushButton *cmdEnter;
    QPushButton *cmdClose;

    ItemListModel *model() const { return m_model; }
    // True while the rows of the last search after its first screenful are
    // still being read (they are added in the background).
    bool isReadingRows() const { return m_reader != nullptr; }
    // Rows shown first by a search; the rest follow in batches.
    static constexpr qsizetype firstRows = 200;
    static constexpr qsizetype rowBatch = 2000;
    const QList<ItemSearch::PriceEntry> &priceEntries() const { return m_prices; }

    // The editor that receives items of a kind; by default the open editor of
    // the kind when it implements ItemReceiver.
    std::function<ItemReceiver *(const QString &regim)> receiverFor;
    // The quantity of one item (nullopt when cancelled); by default the
    // shared quantity prompt.
    std::function<std::optional<double>(const QString &caption)> askQuantity;
    // The department tree: takes the current filter, returns the chosen path
    // (nullopt when cancelled). Unset: the department button is disabled.
    static std::function<std::optional<QString>(QWidget *owner, const QString &keyCode)> &departmentChooser();

public slots:
    void Form_Load();
    void cmdSearch_Click();
    void cmdEnter_Click();
    void cmdDepartment_Click();
    void cboPrices_Click();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ItemSearch::Filters currentFilters() const;
    int priceCode() const;
    void recountTicks();
    void saveWindowState();
    void readMoreRows();
    void stopReading();
    void searchFailed(const std::exception &e);
    ItemListModel *m_model;
    std::unique_ptr<ItemSearch::RowReader> m_reader;
    QTimer *m_readTimer;
    QElapsedTimer m_searchClock;
    QList<ItemSearch::PriceEntry> m_prices;
    bool m_loaded = false;
    bool m_shownOnce = false;
};
