import QtQuick 2.15
import QtQuick.Controls 2.15

// Relative docking: the drawing's bounding-box anchor (1 top-left ... 9 bottom-right, top
// being the larger Y) goes onto the relative zero.
KWindow {
    id: root

    // The anchor "确定" docks at.
    property int anchorType: 1
    readonly property var anchorNames: [qsTr("左上"), qsTr("上"), qsTr("右上"), qsTr("左"), qsTr("中"), qsTr("右"),
                                        qsTr("左下"), qsTr("下"), qsTr("右下")]

    title: qsTr("停靠")
    width: Math.max(300, id_grid.implicitWidth + 80)
    height: Math.max(250, id_body.y + id_body.implicitHeight + 55)

    onVisibleChanged: {
        if (visible)
            anchorType = userSetting.dockedType
    }

    ButtonGroup {
        id: id_anchors
    }

    Column {
        id: id_body
        x: 20
        y: 40
        width: root.width - 40
        spacing: 8

        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            text: qsTr("要使用绝对位置请在目标点右键")
        }

        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            text: qsTr("相对位置")
        }

        Grid {
            id: id_grid
            x: 20
            columns: 3
            columnSpacing: 20
            rowSpacing: 6

            Repeater {
                model: 9
                KRadioButton {
                    objectName: "anchor" + (index + 1)
                    text: root.anchorNames[index]
                    ButtonGroup.group: id_anchors
                    checked: root.anchorType === index + 1
                    onClicked: root.anchorType = index + 1
                }
            }
        }
    }

    KButton {
        objectName: "ok"
        x: (root.width - width) / 2
        y: root.height - height - 15
        text: qsTr("确定")
        onClicked: {
            root.closeWindow()
            actionDispatch.setRelativeDocked(root.anchorType)
        }
    }
}
