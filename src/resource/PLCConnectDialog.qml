import QtQuick 2.15

// Stands in until its subsystem builds this dialog.
KWindow {
    title: "PLCConnectDialog.qml"
    width: 300
    height: 200
}
