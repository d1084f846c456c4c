import QtQuick 2.15
import QtQuick.Controls 2.15
import "NumberText.js" as NumberText

// Rectangular array of the selection: counts, spans, what a span means and the directions.
KWindow {
    id: root

    objectName: "editRegularArray"
    title: qsTr("阵列")
    width: Math.max(300, id_body.implicitWidth + 40)
    height: id_body.implicitHeight + id_ok.height + 80

    // Whole counts up to the largest array the edit hub makes (kMaxArrayCount).
    property IntValidator countValidator: IntValidator { bottom: 1; top: 10000 }

    // An empty or non-numeric field counts as 0 (a count of 0 is refused by the array).
    function whole(field) {
        var v = NumberText.whole(field.editText)
        return v === undefined ? 0 : v
    }
    function real(field) {
        var v = NumberText.real(field.editText)
        return v === undefined ? 0 : v
    }

    function apply() {
        root.closeWindow()
        markAction.regularArray(whole(id_cols), whole(id_rows), real(id_colSpan), real(id_rowSpan),
                                id_offset.checked ? 1 : 0, id_left.checked ? 0 : 1, id_down.checked ? 1 : 0)
    }

    Column {
        id: id_body
        x: 20
        y: 40
        spacing: 12

        KFieldColumn {
            KTextEdit { id: id_rows; objectName: "rows"; caption.text: qsTr("行数"); displayText: "2"; validator: root.countValidator }
            KTextEdit { id: id_rowSpan; objectName: "rowSpan"; caption.text: qsTr("行距"); displayText: "0"; unit.text: "mm" }
            KTextEdit { id: id_cols; objectName: "cols"; caption.text: qsTr("列数"); displayText: "2"; validator: root.countValidator }
            KTextEdit { id: id_colSpan; objectName: "colSpan"; caption.text: qsTr("列距"); displayText: "0"; unit.text: "mm" }
        }
        Row {
            spacing: 20
            ButtonGroup { id: id_spanGroup }
            KRadioButton { objectName: "gap"; text: qsTr("间距"); checked: true; ButtonGroup.group: id_spanGroup }
            KRadioButton { id: id_offset; objectName: "offset"; text: qsTr("偏移"); ButtonGroup.group: id_spanGroup }
        }
        Row {
            spacing: 20
            ButtonGroup { id: id_colGroup }
            KRadioButton { id: id_left; objectName: "left"; text: qsTr("向左"); ButtonGroup.group: id_colGroup }
            KRadioButton { objectName: "right"; text: qsTr("向右"); checked: true; ButtonGroup.group: id_colGroup }
        }
        Row {
            spacing: 20
            ButtonGroup { id: id_rowGroup }
            KRadioButton { objectName: "up"; text: qsTr("向上"); checked: true; ButtonGroup.group: id_rowGroup }
            KRadioButton { id: id_down; objectName: "down"; text: qsTr("向下"); ButtonGroup.group: id_rowGroup }
        }
    }

    KButton {
        id: id_ok
        objectName: "ok"
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        text: qsTr("确定")
        onClicked: root.apply()
    }
}
