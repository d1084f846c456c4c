import QtQuick 2.15
import QtQuick.Controls 2.15
import "NumberText.js" as NumberText

// Rotates the selection about the chosen reference point of its box, in degrees.
KWindow {
    id: root

    title: qsTr("旋转")
    width: 400
    height: 400

    function value(field) {
        var v = NumberText.real(field.editText)
        return v === undefined ? 0 : v
    }

    function apply() {
        root.closeWindow()
        var box = actionDispatch.getSelectedBox()
        actionDispatch.rotateSelected(id_grid.point(box), value(id_angle))
        markAction.updateList()
    }

    Column {
        x: 40
        y: 60
        spacing: 20

        KFieldColumn {
            KTextEdit { id: id_angle; objectName: "angle"; caption.text: qsTr("角度"); unit.text: "°"; displayText: "0" }
        }

        EditAnchorGrid { id: id_grid; objectName: "anchorGrid" }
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
