import QtQuick 2.15
import QtQuick.Controls 2.15

// Colour and mirror options of the selected images. Brightness and contrast are shown but
// change nothing.
KWindow {
    id: root

    objectName: "imageSettingDialog"
    title: qsTr("位图")
    width: Math.max(500, id_frame.width + id_body.implicitWidth + 60)
    height: Math.max(300, id_body.implicitHeight + id_buttons.height + 80)

    Rectangle {
        id: id_frame
        objectName: "previewFrame"
        x: 20
        y: 40
        width: 180
        height: 180
        color: "white"
        border.color: "#A0A0A0"
    }

    Column {
        id: id_body
        x: id_frame.x + id_frame.width + 20
        y: 40
        spacing: 8

        Grid {
            columns: 2
            columnSpacing: 20
            rowSpacing: 4
            KCheckBox { objectName: "invert"; text: qsTr("反转"); checked: markAction.imageInvert
                onToggled: markAction.imageInvert = checked }
            KCheckBox { objectName: "greyScale"; text: qsTr("灰度"); checked: markAction.imageGreyScale
                onToggled: markAction.imageGreyScale = checked }
            KCheckBox { objectName: "flipHori"; text: qsTr("X镜像"); checked: markAction.imageFlipHori
                onToggled: markAction.imageFlipHori = checked }
            KCheckBox { objectName: "flipVert"; text: qsTr("Y镜像"); checked: markAction.imageFlipVert
                onToggled: markAction.imageFlipVert = checked }
        }
        KFieldColumn {
            KTextInput { id: id_brightness; objectName: "brightness"; caption.text: qsTr("亮度"); displayText: "0"; implicitWidth: 60 }
            Slider { objectName: "brightnessSlider"; width: 160; from: -1; to: 1; value: 0
                onMoved: id_brightness.editText = String(Math.round(value)) }
            KTextInput { id: id_contrast; objectName: "contrast"; caption.text: qsTr("对比度"); displayText: "0"; implicitWidth: 60 }
            Slider { objectName: "contrastSlider"; width: 160; from: -1; to: 1; value: 0
                onMoved: id_contrast.editText = String(Math.round(value)) }
        }
    }

    Row {
        id: id_buttons
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        spacing: 20
        KButton {
            objectName: "ok"
            text: qsTr("确定")
            onClicked: {
                root.closeWindow()
                markAction.settingImage()
            }
        }
        KButton { objectName: "cancel"; text: qsTr("取消"); onClicked: root.closeWindow() }
    }
}
