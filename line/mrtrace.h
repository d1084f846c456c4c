#pragma once
// The trace functions the program exports for the MES agent (resolved by name, from this
// program or from others built with the same compiler and Qt).

#include <QList>
#include <QStringList>

// The parsed reply of a station check.
struct TraceCheckResult {
    QStringList pass;
    QStringList choice_ids;
    QStringList control_id;
    QList<QStringList> processes; // id, name, pass, event, got, want
};

extern "C" {
__attribute__((visibility("default"))) int MR_API_Initial();
__attribute__((visibility("default"))) int MR_API_Finish();
__attribute__((visibility("default"))) int MR_SendTrace_vb_bc_le(QStringList items, QStringList* ids);
__attribute__((visibility("default"))) int MR_SendTrace_vb_bc_qc(QStringList items, QStringList* ids);
__attribute__((visibility("default"))) int MR_TraceCheck(QStringList items, TraceCheckResult* result);
__attribute__((visibility("default"))) int GetLastErr(QString* text);
}
