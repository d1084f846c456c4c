import QtQuick 2.15
import QtQuick.Controls 2.15
import "NumberText.js" as NumberText

// Moves the selection by an offset, or its chosen reference point to a position measured
// from the relative zero.
KWindow {
    id: root

    title: qsTr("平移")
    width: 400
    height: 400

    function value(field) {
        var v = NumberText.real(field.editText)
        return v === undefined ? 0 : v
    }

    function apply() {
        root.closeWindow()
        var x = value(id_x)
        var y = value(id_y)
        if (id_coordinate.checked) {
            var ref = id_grid.point(actionDispatch.getSelectedBox())
            var zero = userSetting.currentRelativeZero
            actionDispatch.tanslateSelected(x - ref.x + zero.x, y - ref.y + zero.y)
        } else {
            actionDispatch.tanslateSelected(x, y)
        }
        markAction.updateList()
    }

    Column {
        x: 40
        y: 60
        spacing: 20

        Row {
            spacing: 30
            ButtonGroup { id: id_mode }
            KRadioButton { objectName: "offsetMode"; text: qsTr("偏移"); checked: true; ButtonGroup.group: id_mode }
            KRadioButton { id: id_coordinate; objectName: "coordinateMode"; text: qsTr("坐标"); ButtonGroup.group: id_mode }
        }

        KFieldColumn {
            KTextEdit { id: id_x; objectName: "x"; caption.text: "X"; unit.text: "mm"; displayText: "0" }
            KTextEdit { id: id_y; objectName: "y"; caption.text: "Y"; unit.text: "mm"; displayText: "0" }
        }

        EditAnchorGrid { id: id_grid; objectName: "anchorGrid"; enabled: id_coordinate.checked }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        spacing: 20
        KButton { objectName: "ok"; text: qsTr("确定"); onClicked: root.apply() }
        KButton { objectName: "cancel"; text: qsTr("取消"); onClicked: root.closeWindow() }
    }
}
