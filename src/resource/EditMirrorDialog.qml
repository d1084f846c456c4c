import QtQuick 2.15
import QtQuick.Controls 2.15

// Mirrors the selection about the chosen reference point of its box.
KWindow {
    id: root

    title: qsTr("镜像")
    width: 400
    height: 400

    function apply() {
        root.closeWindow()
        var box = actionDispatch.getSelectedBox()
        actionDispatch.mirrorSelected(id_grid.point(box), id_vertical.checked ? 1 : 0)
        markAction.updateList()
    }

    Column {
        x: 40
        y: 60
        spacing: 20

        Row {
            spacing: 30
            ButtonGroup { id: id_kind }
            KRadioButton { id: id_horizontal; objectName: "horizontal"; text: qsTr("水平"); checked: true; ButtonGroup.group: id_kind }
            KRadioButton { id: id_vertical; objectName: "vertical"; text: qsTr("垂直"); ButtonGroup.group: id_kind }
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
