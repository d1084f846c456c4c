import QtQuick 2.15
import QtQuick.Controls 2.15

// Scan options of bitmaps. Nothing here is bound to any setting yet: the buttons only close.
KWindow {
    id: root

    objectName: "imageSettingDialog2"
    title: qsTr("位图")
    width: Math.max(500, id_body.implicitWidth + 40)
    height: Math.max(300, id_body.implicitHeight + id_buttons.height + 80)

    Column {
        id: id_body
        x: 20
        y: 40
        spacing: 6

        KCheckBox { objectName: "yScan"; text: qsTr("Y向扫描") }
        Row {
            spacing: 10
            KCheckBox { objectName: "lineStep"; text: qsTr("位图扫描行增量") }
            KTextInput { objectName: "lineStepValue"; implicitWidth: 60; displayText: "1"; unit.text: "(0-100)"
                anchors.verticalCenter: parent.verticalCenter }
        }
        Row {
            spacing: 10
            KCheckBox { objectName: "skipLowGrey"; text: qsTr("不标刻低灰度的点") }
            KTextInput { objectName: "lowGreyValue"; implicitWidth: 60; displayText: "0"; unit.text: "(0-255)"
                anchors.verticalCenter: parent.verticalCenter }
        }
        KCheckBox { objectName: "interlace"; text: qsTr("点隔行错位") }
        KCheckBox { objectName: "optimise"; text: qsTr("优化模式") }
        KFieldColumn {
            KTextInput { objectName: "biOffset"; caption.text: qsTr("双向偏移:"); displayText: "0"; unit.text: "mm"; implicitWidth: 80 }
            KTextInput { objectName: "accelDistance"; caption.text: qsTr("加速距离:"); displayText: "0"; unit.text: "mm"; implicitWidth: 80 }
        }
    }

    Row {
        id: id_buttons
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        spacing: 20
        KButton { objectName: "ok"; text: qsTr("确定"); onClicked: root.closeWindow() }
        KButton { objectName: "cancel"; text: qsTr("取消"); onClicked: root.closeWindow() }
    }
}
