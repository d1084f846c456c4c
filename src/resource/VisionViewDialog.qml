import QtQuick 2.15

// Stands in until its subsystem builds this dialog.
KWindow2 {
    title: "VisionViewDialog.qml"
    width: 300
    height: 200
}
