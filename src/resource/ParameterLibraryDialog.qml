import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// The parameter library: named layer parameter sets to store from the current layer, apply to
// it, make the defaults or delete. Nothing can be done while the current layer follows the
// defaults.
KWindow {
    id: root

    objectName: "parameterLibraryDialog"
    title: qsTr("标刻参数库")
    width: Math.max(500, id_content.implicitWidth + 40)
    height: Math.max(575, id_content.implicitHeight + 65)

    readonly property int curLayer: {
        var i = Number(markAction.curLayerIndex)
        return isFinite(i) ? Math.max(0, Math.min(63, Math.floor(i))) : 0
    }
    readonly property bool usesDefaults: {
        var l = markParameter.useDefaultParameter
        return l !== undefined && l[curLayer] === true
    }
    readonly property string selectedName: {
        var names = markDocument.libraryName
        return (id_list.currentIndex >= 0 && id_list.currentIndex < names.length) ? names[id_list.currentIndex] : ""
    }

    function layerName() {
        var names = markParameter.name
        return (names !== undefined && curLayer < names.length) ? String(names[curLayer]) : ""
    }

    onVisibleChanged: {
        if (visible)
            id_list.currentIndex = 0
    }

    RowLayout {
        id: id_content
        objectName: "libraryContent"
        x: 20
        y: 45
        width: root.width - 40
        height: root.height - 65
        spacing: 20
        enabled: !root.usesDefaults

        KGroupBox {
            Layout.fillWidth: true
            Layout.fillHeight: true
            title: qsTr("参数库")

            ListView {
                id: id_list
                objectName: "libraryList"
                implicitWidth: 220
                implicitHeight: 200
                anchors.fill: parent
                clip: true
                model: markDocument.libraryName
                delegate: Rectangle {
                    objectName: "libraryItem_" + modelData
                    width: id_list.width
                    height: 26
                    color: ListView.isCurrentItem ? "#3D59AB" : "transparent"

                    Text {
                        x: 6
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData
                        color: parent.ListView.isCurrentItem ? "white" : "black"
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: id_list.currentIndex = index
                        onDoubleClicked: {
                            id_list.currentIndex = index
                            markParameter.importMarkParameter(modelData, root.curLayer)
                            root.closeWindow()
                        }
                    }
                }
            }
        }

        ColumnLayout {
            Layout.fillHeight: true
            spacing: 20

            KGroupBox {
                Layout.fillWidth: true
                ColumnLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 20
                    KButton {
                        objectName: "libraryExport"
                        Layout.fillWidth: true
                        Layout.minimumWidth: 140
                        text: qsTr("当前参数另存为")
                        onClicked: markParameter.exportMarkParameter(root.layerName(), root.curLayer)
                    }
                    KButton {
                        objectName: "libraryDelete"
                        Layout.fillWidth: true
                        Layout.minimumWidth: 140
                        text: qsTr("删除被选择参数")
                        onClicked: markParameter.deleteMarkParameter(root.selectedName)
                    }
                    KButton {
                        objectName: "libraryDefault"
                        Layout.fillWidth: true
                        Layout.minimumWidth: 140
                        text: qsTr("参数设为默认值")
                        onClicked: markParameter.importMarkParameter(root.selectedName, 0)
                    }
                }
            }

            Item { Layout.fillHeight: true }

            KGroupBox {
                Layout.fillWidth: true
                ColumnLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 20
                    KButton {
                        objectName: "libraryOk"
                        Layout.fillWidth: true
                        Layout.minimumWidth: 140
                        text: qsTr("确定")
                        onClicked: {
                            markParameter.importMarkParameter(root.selectedName, root.curLayer)
                            root.closeWindow()
                        }
                    }
                    KButton {
                        objectName: "libraryCancel"
                        Layout.fillWidth: true
                        Layout.minimumWidth: 140
                        text: qsTr("取消")
                        onClicked: root.closeWindow()
                    }
                }
            }
        }
    }
}
