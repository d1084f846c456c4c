import QtQuick 2.15

// Stands in until its subsystem builds this pane.
KWindow {
    title: "MainBottom.qml"
    width: 300
    height: 200
}
