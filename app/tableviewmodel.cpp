#include "app/tableviewmodel.h"

TableViewModel* TableViewModel::ins()
{
    static TableViewModel* model = new TableViewModel; // released with the viewer's data
    return model;
}
