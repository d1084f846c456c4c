import QtQuick 2.15
import QtQuick.Controls 2.15

// Switches of the speed-dependent power and frequency tables.
KWindow {
    id: root

    objectName: "powerFreqDialog"
    title: qsTr("功率-频率设置")
    width: Math.max(200, id_body.implicitWidth + 80)
    height: Math.max(200, id_body.implicitHeight + 80)

    function accept() {
        if (workParamSettings.bEnableFreq && !workParamSettings.bEnablePower) {
            workParamSettings.myInformation(qsTr("启用频率必须同时启用功率!"))
            return
        }
        if (markDocument.savePara())
            workParamSettings.saveSuccessed()
        else
            workParamSettings.saveFailed()
        root.closeWindow()
    }

    Column {
        id: id_body
        x: 40
        y: 50
        spacing: 12
        enabled: adminLogin.users[0] === true

        KCheckBox {
            objectName: "bEnablePower"
            text: qsTr("启用功率")
            checked: workParamSettings.bEnablePower
            onToggled: workParamSettings.bEnablePower = checked
        }
        KCheckBox {
            objectName: "bEnableFreq"
            text: qsTr("启用频率")
            checked: workParamSettings.bEnableFreq
            onToggled: workParamSettings.bEnableFreq = checked
        }
        KButton {
            objectName: "ok"
            text: qsTr("确定")
            onClicked: root.accept()
        }
    }
}
