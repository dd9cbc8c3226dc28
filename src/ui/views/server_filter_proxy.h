#pragma once
// ServerFilterProxy: sits between the main list's records and its view and
// hides the server rows that the filter bar's ServerFilter does not match.
// It only filters: the records sort themselves (RecordListModel), and the
// proxy keeps their order. Rows that are not servers (members, wars, links)
// always pass. Rows come and go as a refresh rewrites them (a row write is a
// dataChanged of the records), and the view's selection of the rows that
// stay is kept.
//
// A row is judged on what it shows: a server that did not answer this time
// is "TIMEOUT" here even while its list entry keeps the older answer.

#include "data/server_filter.h"

#include <QSortFilterProxyModel>

namespace tarvik::ui {

class RecordListModel;

class ServerFilterProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit ServerFilterProxy(QObject* parent = nullptr);

    void SetRecords(RecordListModel* records);
    RecordListModel* Records() const { return m_records; }

    void SetFilter(const ServerFilter& filter);
    const ServerFilter& Filter() const { return m_filter; }

    // Server rows shown now, and server rows in all (for "N of M").
    int ShownServers() const;
    int AllServers() const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    RecordListModel* m_records = nullptr;
    ServerFilter m_filter;
    bool m_active = false;
};

} // namespace tarvik::ui
