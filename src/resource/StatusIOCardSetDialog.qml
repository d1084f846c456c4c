import QtQuick 2.15
import QtQuick.Controls 2.15

// Output IO settings: gas blowing on or off.
KWindow {
    id: root

    objectName: "statusIOCardSetDialog"
    title: qsTr("输出IO设置")
    width: Math.max(300, id_gas.implicitWidth + 60)
    height: 150

    CheckBox {
        id: id_gas
        objectName: "bUseGass"
        x: 30
        y: 60
        text: qsTr("启用吹气")
        checked: extendedParameter.bUseGass
        onClicked: extendedParameter.bUseGass = checked
    }
}
