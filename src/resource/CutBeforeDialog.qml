import QtQuick 2.15
import QtQuick.Controls 2.15
import "NumberText.js" as NumberText

// Marks the first pieces in processing order as already cut (a job that stopped part way
// goes on from there); 0 clears every mark.
KWindow {
    id: root

    title: qsTr("设置已加工")
    width: Math.max(320, id_body.implicitWidth + 80)
    height: 180

    readonly property var count: NumberText.whole(id_count.editText)

    function apply() {
        root.closeWindow()
        actionDispatch.setCutedBefore(root.count)
    }

    KFieldColumn {
        id: id_body
        x: 40
        y: 60
        KTextEdit { id: id_count; objectName: "cutCount"; caption.text: qsTr("已加工数量"); displayText: "0" }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        spacing: 20
        KButton { objectName: "ok"; text: qsTr("确定"); enabled: root.count !== undefined; onClicked: root.apply() }
        KButton { objectName: "cancel"; text: qsTr("取消"); onClicked: root.closeWindow() }
    }
}
