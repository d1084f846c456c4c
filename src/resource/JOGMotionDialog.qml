import QtQuick 2.15

// The single-axis jog window: empty, loaded and never shown.
KWindow {
    objectName: "jogMotionDialog"
    title: qsTr("JOG运动控制")
    width: 400
    height: 300
}
