import QtQuick 2.15
import QtQuick.Controls 2.15

// Reference point of the selection box used by the position panel: nine buttons laid out like
// the points, the button in row r and column c standing for 3r + c.
KWindow {
    id: root

    objectName: "datumSettingDialog"
    title: qsTr("位置坐标基准")
    width: Math.max(250, id_buttons.implicitWidth + 40)
    height: 150

    onVisibleChanged: {
        if (visible && markSetting.datum >= 0 && markSetting.datum < 9)
            id_points.itemAt(markSetting.datum).checked = true
    }

    ButtonGroup { id: id_group }

    Grid {
        x: 85
        y: 32
        columns: 3
        spacing: 4

        Repeater {
            id: id_points
            model: 9
            KRadioButton {
                objectName: "datum" + index
                width: 22
                height: 22
                ButtonGroup.group: id_group
            }
        }
    }

    Row {
        id: id_buttons
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.height - 35
        spacing: 20

        KButton {
            objectName: "datumOk"
            text: qsTr("确定")
            onClicked: {
                root.closeWindow()
                for (var i = 0; i < 9; ++i) {
                    if (id_points.itemAt(i).checked) {
                        markSetting.datum = i
                        break
                    }
                }
                markAction.updateList()
            }
        }
        KButton {
            objectName: "datumCancel"
            text: qsTr("取消")
            onClicked: root.closeWindow()
        }
    }
}
