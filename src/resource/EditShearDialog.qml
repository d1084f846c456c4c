import QtQuick 2.15
import QtQuick.Controls 2.15
import "NumberText.js" as NumberText

// Shears the selection about the chosen reference point of its box by the two factors.
KWindow {
    id: root

    title: qsTr("倾斜")
    width: 400
    height: 400

    function value(field) {
        var v = NumberText.real(field.editText)
        return v === undefined ? 0 : v
    }

    function apply() {
        root.closeWindow()
        var box = actionDispatch.getSelectedBox()
        actionDispatch.shearSelected(id_grid.point(box), value(id_x), value(id_y))
        markAction.updateList()
    }

    Column {
        x: 40
        y: 60
        spacing: 20

        KFieldColumn {
            KTextEdit { id: id_x; objectName: "x"; caption.text: "X"; displayText: "0" }
            KTextEdit { id: id_y; objectName: "y"; caption.text: "Y"; displayText: "0" }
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
