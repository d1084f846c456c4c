import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "NumberText.js" as NumberText

// The locator settings of the vision view. Edits write the view's properties; "应用参数"
// hands them to the locator, "保存" stores them.
KWindow2 {
    id: root

    objectName: "locatorAttributeDialog"
    title: qsTr("识别参数")
    width: 464
    height: 420

    function writeReal(prop, text) {
        var v = NumberText.real(text)
        if (v !== undefined)
            visionView[prop] = v
    }
    function writeWhole(prop, text) {
        var v = NumberText.whole(text)
        if (v !== undefined)
            visionView[prop] = v
    }
    function restoreDefaults() {
        visionView.enableScaleFactor = false
        visionView.userScaleFactor = 1.0
        visionView.hsMinscaleRatio = 0.8
        visionView.hsMaxscaleRatio = 1.2
        visionView.locatorLevel = 5
        visionView.recognizeLevel = 5
        visionView.polarityIndex = 0
        visionView.userAngle = 0
        visionView.enableFixAngle = false
        visionView.hsMinAngle = -10
        visionView.hsMaxAngle = 10
        visionView.applyHsParas()
    }

    ColumnLayout {
        x: 15
        y: 10
        width: root.width - 30
        spacing: 10

        KGroupBox {
            title: qsTr("参数设置")
            Layout.fillWidth: true

            GridLayout {
                columns: 4
                columnSpacing: 6
                rowSpacing: 8

                Label { text: qsTr("缩放比例:") }
                KTextEdit {
                    objectName: "hsMinscaleRatio"
                    implicitWidth: 70
                    enabled: !visionView.enableScaleFactor
                    displayText: String(visionView.hsMinscaleRatio)
                    onEditTextChanged: root.writeReal("hsMinscaleRatio", editText)
                }
                Label { text: qsTr("至") }
                RowLayout {
                    KTextEdit {
                        objectName: "hsMaxscaleRatio"
                        implicitWidth: 70
                        enabled: !visionView.enableScaleFactor
                        displayText: String(visionView.hsMaxscaleRatio)
                        onEditTextChanged: root.writeReal("hsMaxscaleRatio", editText)
                    }
                    Label { text: qsTr("(0.1~10.0)") }
                }

                Label { text: qsTr("固定比例:") }
                KTextEdit {
                    objectName: "userScaleFactor"
                    implicitWidth: 70
                    enabled: visionView.enableScaleFactor
                    displayText: String(visionView.userScaleFactor)
                    onEditTextChanged: root.writeReal("userScaleFactor", editText)
                }
                KCheckBox {
                    objectName: "enableScaleFactor"
                    Layout.columnSpan: 2
                    text: qsTr("启用固定比例")
                    checked: visionView.enableScaleFactor
                    onToggled: visionView.enableScaleFactor = checked
                }

                Label { text: qsTr("识别等级:") }
                KTextEdit {
                    objectName: "recognizeLevel"
                    implicitWidth: 70
                    displayText: String(visionView.recognizeLevel)
                    onEditTextChanged: root.writeWhole("recognizeLevel", editText)
                }
                Label { Layout.columnSpan: 2; text: qsTr("(0~10)") }

                Label { text: qsTr("定位级别:") }
                KTextEdit {
                    objectName: "locatorLevel"
                    implicitWidth: 70
                    displayText: String(visionView.locatorLevel)
                    onEditTextChanged: root.writeWhole("locatorLevel", editText)
                }
                Label { Layout.columnSpan: 2; text: qsTr("(0~10)") }

                Label { text: qsTr("反差极性:") }
                KComboBox {
                    objectName: "polarityIndex"
                    Layout.columnSpan: 3
                    implicitWidth: 120
                    model: [qsTr("正常"), qsTr("反向"), qsTr("兼容"), qsTr("忽略")]
                    currentIndex: visionView.polarityIndex
                    onActivated: visionView.polarityIndex = index
                }

                Label { text: qsTr("固定角度:") }
                KTextEdit {
                    objectName: "userAngle"
                    implicitWidth: 70
                    enabled: visionView.enableFixAngle
                    displayText: String(visionView.userAngle)
                    onEditTextChanged: root.writeReal("userAngle", editText)
                }
                KCheckBox {
                    objectName: "enableFixAngle"
                    Layout.columnSpan: 2
                    text: qsTr("启用固定角度")
                    checked: visionView.enableFixAngle
                    onToggled: visionView.enableFixAngle = checked
                }

                Label { text: qsTr("角度范围:") }
                KTextEdit {
                    objectName: "hsMinAngle"
                    implicitWidth: 70
                    enabled: !visionView.enableFixAngle
                    displayText: String(visionView.hsMinAngle)
                    onEditTextChanged: root.writeReal("hsMinAngle", editText)
                }
                Label { text: qsTr("至") }
                RowLayout {
                    KTextEdit {
                        objectName: "hsMaxAngle"
                        implicitWidth: 70
                        enabled: !visionView.enableFixAngle
                        displayText: String(visionView.hsMaxAngle)
                        onEditTextChanged: root.writeReal("hsMaxAngle", editText)
                    }
                    Label { text: qsTr("(-180~180)") }
                }
            }
        }

        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 20
            KButton { objectName: "locatorDefaults"; text: qsTr("默认参数"); onClicked: root.restoreDefaults() }
            KButton { objectName: "locatorApply"; text: qsTr("应用参数"); onClicked: visionView.applyHsParas() }
            KButton { objectName: "locatorSave"; text: qsTr("保存"); onClicked: visionView.saveSetup() }
        }
    }
}
