import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// The flying-parameter window: the 2-D flying tab, the platform-flight switch and the type.
KWindow {
    id: root

    objectName: "flyCutParaDialog"
    title: qsTr("飞行参数")
    width: Math.max(927, id_body.implicitWidth + 40)
    height: Math.max(495, id_body.implicitHeight + 65)

    onVisibleChanged: {
        if (visible)
            id_tabs.currentIndex = Math.max(0, Math.min(id_tabs.count - 1, fly2DCutPara.flyCutType))
    }

    Rectangle {
        anchors.fill: parent
        z: -1
        color: "#EBEBEB"
    }

    ColumnLayout {
        id: id_body
        x: 20
        y: 45
        width: root.width - 40
        spacing: 10

        TabBar {
            id: id_tabs
            objectName: "flyTabs"
            TabButton { text: qsTr("二维飞行"); width: implicitWidth + 20 }
        }
        Fly2DCutPanel {
            objectName: "fly2DPanel"
            Layout.fillWidth: true
        }
        RowLayout {
            spacing: 30
            KCheckBox {
                objectName: "usePlatFly"
                text: qsTr("启用平台飞行功能")
                checked: fly2DCutPara.usePlatFly
                onClicked: fly2DCutPara.usePlatFly = checked
            }
            KRadioButton {
                objectName: "flyCutType2D"
                text: qsTr("二维飞行")
                checked: fly2DCutPara.flyCutType === 1
                onClicked: if (checked) fly2DCutPara.flyCutType = 1
            }
            Item { Layout.fillWidth: true }
            KButton { objectName: "save"; text: qsTr("保存"); onClicked: fly2DCutPara.save() }
        }
    }
}
