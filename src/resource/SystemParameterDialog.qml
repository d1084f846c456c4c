import QtQuick 2.15
import QtQuick.Controls 2.15

// System settings. The paste offsets and the program name are written by "确定" only (the
// close button writes none of them); the choices take effect as soon as they change.
KWindow {
    id: root

    objectName: "systemParameterDialog"
    title: qsTr("系统设置")
    width: Math.max(470, pageWidth + 60)
    height: Math.max(350, 95 + pageHeight + 70)

    function number(text) {
        var t = String(text)
        if (!/^[-+]?(\d+\.?\d*|\.\d+)$/.test(t))
            return undefined
        var n = Number(t)
        return isFinite(n) ? n : undefined
    }

    // Each opening shows the current values, not what was typed and left last time.
    onVisibleChanged: {
        if (!visible)
            return
        id_pasteX.editText = String(systemParameter.pasteOffsetX)
        id_pasteY.editText = String(systemParameter.pasteOffsetY)
        id_name.text = systemParameter.softwareName
        id_vision.currentIndex = visionProxy.getVisionType() === 1 ? 1 : 0
        id_drill.currentIndex = galvoDrillMode.mode() === 1 ? 1 : 0
    }

    function accept() {
        var x = number(id_pasteX.editText)
        if (x !== undefined)
            systemParameter.pasteOffsetX = x
        var y = number(id_pasteY.editText)
        if (y !== undefined)
            systemParameter.pasteOffsetY = y
        systemParameter.softwareName = id_name.text
        console.info("需重启生效")
        markAction.saveSetup()
        root.closeWindow()
    }

    TabBar {
        id: id_tabs
        objectName: "systemTabs"
        x: 10
        y: 40
        width: root.width - 20

        TabButton { objectName: "tabGeneral"; text: qsTr("常规") }
        TabButton { objectName: "tabCoordinate"; text: qsTr("坐标显示") }
        TabButton { objectName: "tabAbout"; text: qsTr("关于软件") }
    }

    // The pages share one place below the tabs; the dialog holds the largest.
    readonly property real pageWidth: Math.max(id_general.implicitWidth, id_coordinate.implicitWidth, id_about.implicitWidth)
    readonly property real pageHeight: Math.max(id_general.implicitHeight, id_coordinate.implicitHeight, id_about.implicitHeight)

    KFieldColumn {
        id: id_general
        objectName: "pageGeneral"
        x: 30
        y: 95
        spacing: 15
        visible: id_tabs.currentIndex === 0

        KTextInput {
            id: id_pasteX
            objectName: "pasteOffsetX"
            caption.text: qsTr("水平粘贴偏移")
            unit.text: qsTr("毫米")
        }
        KTextInput {
            id: id_pasteY
            objectName: "pasteOffsetY"
            caption.text: qsTr("垂直粘贴偏移")
            unit.text: qsTr("毫米")
        }
        KComboBox {
            id: id_vision
            objectName: "visionType"
            width: Math.max(140, implicitWidth)
            caption.text: qsTr("视觉类型")
            model: [qsTr("内部视觉"), qsTr("外部视觉")]
            onActivated: visionProxy.setVisionType(index)
        }
        KComboBox {
            id: id_drill
            objectName: "drillMode"
            width: Math.max(140, implicitWidth)
            caption.text: qsTr("钻孔模式")
            model: [qsTr("模式1"), qsTr("模式2")]
            onActivated: galvoDrillMode.setMode(index)
        }
    }

    KFieldColumn {
        id: id_coordinate
        objectName: "pageCoordinate"
        x: 30
        y: 95
        visible: id_tabs.currentIndex === 1

        KComboBox {
            objectName: "pntType"
            width: Math.max(140, implicitWidth)
            caption.text: qsTr("坐标类型")
            model: [qsTr("相对坐标"), qsTr("机械坐标")]
            currentIndex: systemParameter.pntType === 1 ? 1 : 0
            onActivated: systemParameter.pntType = index
        }
    }

    Row {
        id: id_about
        objectName: "pageAbout"
        x: 30
        y: 95
        spacing: 10
        visible: id_tabs.currentIndex === 2

        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("自定义软件名:")
        }
        TextField {
            id: id_name
            objectName: "softwareName"
            width: 250
            height: 28
            selectByMouse: true
        }
    }

    KButton {
        objectName: "systemOk"
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.height - 45
        text: qsTr("确定")
        onClicked: root.accept()
    }
}
