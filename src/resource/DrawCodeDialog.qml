import QtQuick 2.15
import QtQuick.Controls 2.15
import "NumberText.js" as NumberText

// Adds a barcode or 2-D code: content, format and size.
KWindow {
    id: root

    objectName: "drawCodeDialog"
    title: qsTr("条码")
    width: Math.max(350, id_body.implicitWidth + 40)
    height: Math.max(300, id_body.implicitHeight + id_ok.height + 80)

    readonly property var formats: ["QRCode", "Aztec", "Codabar", "Code39", "Code93", "Code128", "DataMatrix",
        "EAN-8", "EAN-13", "ITF", "PDF417", "UPC-A", "UPC-E"]

    function real(field) {
        var v = NumberText.real(field.editText)
        return v === undefined ? 0 : v
    }

    function apply() {
        markAction.codeStr = id_content.editText
        markAction.codeFormat = id_format.currentText
        markAction.codeWidth = real(id_w)
        markAction.codeHeight = real(id_h)
        root.closeWindow()
        markAction.drawQrcode()
    }

    KFieldColumn {
        id: id_body
        x: 20
        y: 50
        spacing: 12
        KTextInput { id: id_content; objectName: "content"; caption.text: qsTr("内容 :"); implicitWidth: 180 }
        KComboBox { id: id_format; objectName: "format"; caption.text: qsTr("字体 :"); model: root.formats }
        KTextEdit { id: id_w; objectName: "width"; caption.text: qsTr("宽度:"); displayText: "20"; unit.text: "mm" }
        KTextEdit { id: id_h; objectName: "height"; caption.text: qsTr("长度:"); displayText: "20"; unit.text: "mm" }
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
