#pragma once
// The read-only query model that the log viewer shows.

#include <QSqlQueryModel>

class TableViewModel : public QSqlQueryModel {
    Q_OBJECT
public:
    static TableViewModel* ins();

private:
    TableViewModel() = default;
};
