import QtQuick 2.15
import QtQuick.Controls 2.15
import "NumberText.js" as NumberText

// Scales the selection about the chosen reference point of its box, to a size or by factors.
KWindow {
    id: root

    title: qsTr("缩放")
    width: 400
    height: 400

    // The selection's size when the dialog opened, to 3 decimals.
    property real boxWidth: 0
    property real boxHeight: 0

    function round3(v) { return Math.round(v * 1000) / 1000 }

    function value(field) {
        var v = NumberText.real(field.editText)
        return v === undefined ? 0 : v
    }

    onVisibleChanged: {
        if (!visible)
            return
        var box = actionDispatch.getSelectedBox()
        boxWidth = round3(box.width)
        boxHeight = round3(box.height)
        id_keep.checked = true
        id_size.checked = true
        id_grid.anchor = 5
        id_x.editText = String(boxWidth)
        id_y.editText = String(boxHeight)
    }

    // A size becomes a factor of the box dimension and back; not for a zero dimension.
    function convert(toFactor) {
        var fields = [[id_x, boxWidth], [id_y, boxHeight]]
        for (var i = 0; i < fields.length; ++i) {
            var dim = fields[i][1]
            if (dim === 0)
                continue
            var v = value(fields[i][0])
            fields[i][0].editText = String(round3(toFactor ? v / dim : v * dim))
        }
    }

    // With keep ratio, a confirmed field fills the other.
    function follow(fromX) {
        if (!id_keep.checked || boxWidth === 0 || boxHeight === 0)
            return
        var v = value(fromX ? id_x : id_y)
        var other
        if (id_size.checked)
            other = fromX ? v * boxHeight / boxWidth : v * boxWidth / boxHeight
        else
            other = v
        ;(fromX ? id_y : id_x).editText = String(round3(other))
    }

    function apply() {
        root.closeWindow()
        var box = actionDispatch.getSelectedBox()
        var w = round3(box.width)
        var h = round3(box.height)
        if (w === 0 && h === 0)
            return
        var x = value(id_x)
        var y = value(id_y)
        var sx, sy
        if (id_size.checked) {
            if (w === 0)
                sx = sy = y / box.height
            else if (h === 0)
                sx = sy = x / box.width
            else if (id_keep.checked)
                sx = sy = x / box.width
            else {
                sx = x / box.width
                sy = y / box.height
            }
        } else {
            if (w === 0)
                sx = sy = y
            else if (h === 0 || id_keep.checked)
                sx = sy = x
            else {
                sx = x
                sy = y
            }
        }
        actionDispatch.scaleSelected(id_grid.point(box), sx, sy)
        markAction.updateList()
    }

    Column {
        x: 40
        y: 60
        spacing: 20

        Row {
            spacing: 30
            ButtonGroup { id: id_mode }
            KRadioButton { id: id_size; objectName: "sizeMode"; text: qsTr("尺寸"); checked: true; ButtonGroup.group: id_mode
                onCheckedChanged: root.convert(!checked) }
            KRadioButton { objectName: "multipleMode"; text: qsTr("倍数"); ButtonGroup.group: id_mode }
            KCheckBox { id: id_keep; objectName: "keepRatio"; text: qsTr("等比"); checked: true }
        }

        KFieldColumn {
            KTextEdit { id: id_x; objectName: "x"; caption.text: "X"; onAccepted: root.follow(true) }
            KTextEdit { id: id_y; objectName: "y"; caption.text: "Y"; onAccepted: root.follow(false) }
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
