import QtQuick 2.15
import QtQuick.Controls 2.15
import "NumberText.js" as NumberText

// Adds a text: content, font, anchor point and anchor, height and spacing, with a preview.
KWindow {
    id: root

    objectName: "drawTextDialog"
    title: qsTr("添加文字")
    width: Math.max(450, id_body.implicitWidth + 40)
    height: Math.max(500, id_body.implicitHeight + id_buttons.height + 80)

    readonly property var alignNames: [qsTr("左下"), qsTr("中下"), qsTr("右下"), qsTr("左中"), qsTr("中心"),
        qsTr("右中"), qsTr("左上"), qsTr("中上"), qsTr("右上")]

    function real(field, fallback) {
        var v = NumberText.real(String(field.editText).replace(",", "."))
        return v === undefined ? fallback : v
    }

    function apply() {
        markAction.fontX = real(id_x, 0)
        markAction.fontY = real(id_y, 0)
        markAction.fontStr = id_content.text
        markAction.fontFamily = id_family.currentText
        markAction.fontSpacing = Math.min(3, Math.max(0, real(id_spacing, 0)))
        markAction.fontHeight = id_height.value
        markAction.fontAlign = id_align.currentIndex
        root.closeWindow()
        markAction.drawText()
    }

    Column {
        id: id_body
        x: 20
        y: 40
        spacing: 12

        KFieldColumn {
            id: id_fields
            TextField {
                id: id_content
                objectName: "content"
                width: 250
                height: 25
                property alias caption: id_contentCaption
                Label { id: id_contentCaption; x: -width - 15; anchors.verticalCenter: parent.verticalCenter; text: qsTr("内容 :") }
            }
            KComboBox { id: id_family; objectName: "family"; caption.text: qsTr("字体 :"); model: fontOperation.OtherStringList }
            KTextEdit { id: id_x; objectName: "x"; caption.text: "X(mm):"; displayText: "0.0" }
            KTextEdit { id: id_y; objectName: "y"; caption.text: "Y(mm):"; displayText: "0.0" }
            SpinBox {
                id: id_height
                objectName: "height"
                property alias caption: id_heightCaption
                from: 0
                to: 30
                value: 10
                editable: true
                height: 25
                Label { id: id_heightCaption; x: -width - 15; anchors.verticalCenter: parent.verticalCenter; text: qsTr("高度(mm):") }
            }
            KComboBox { id: id_align; objectName: "align"; caption.text: qsTr("对齐:"); model: root.alignNames; currentIndex: 4 }
            KTextInput {
                id: id_spacing
                objectName: "spacing"
                caption.text: qsTr("字间距:")
                unit.text: "(0-3)"
                displayText: "1"
                validator: RegularExpressionValidator { regularExpression: /^(3([.,]0{0,2})?|[0-2]([.,]\d{0,2})?)$/ }
            }
        }

        Label { text: qsTr("预览:") }
        Rectangle {
            objectName: "previewFrame"
            width: 400
            height: 120
            color: "white"
            border.color: "#A0A0A0"
            clip: true

            Text {
                id: id_preview
                objectName: "preview"
                anchors.fill: parent
                anchors.margins: 4
                text: id_content.text
                font.family: id_family.currentText
                font.pixelSize: Math.max(1, 2 * id_height.value)
                horizontalAlignment: [Text.AlignLeft, Text.AlignHCenter, Text.AlignRight][id_align.currentIndex % 3]
                verticalAlignment: id_align.currentIndex < 3 ? Text.AlignBottom
                                   : (id_align.currentIndex < 6 ? Text.AlignVCenter : Text.AlignTop)
                elide: Text.ElideNone
            }
        }
    }

    Row {
        id: id_buttons
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        spacing: 20
        KButton { objectName: "ok"; text: qsTr("确定"); onClicked: root.apply() }
        KButton { objectName: "cancel"; text: qsTr("取消"); onClicked: root.closeWindow() }
    }
}
