import QtQuick 2.15
import QtQuick.Controls 2.15

// The parameter library: named layer parameter sets to store from the current layer, apply to
// it, make the defaults or delete. Nothing can be done while the current layer follows the
// defaults.
KWindow {
    id: root

    objectName: "parameterLibraryDialog"
    title: qsTr("标刻参数库")
    width: 500
    height: 575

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

    Item {
        id: id_content
        objectName: "libraryContent"
        anchors.fill: parent
        enabled: !root.usesDefaults

        KGroupBox {
            x: 20
            y: 45
            width: 260
            height: 510
            title: qsTr("参数库")

            ListView {
                id: id_list
                objectName: "libraryList"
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

        KGroupBox {
            x: 300
            y: 45
            width: 180
            height: 170

            Column {
                anchors.centerIn: parent
                spacing: 20

                KButton {
                    objectName: "libraryExport"
                    width: 140
                    text: qsTr("当前参数另存为")
                    onClicked: markParameter.exportMarkParameter(root.layerName(), root.curLayer)
                }
                KButton {
                    objectName: "libraryDelete"
                    width: 140
                    text: qsTr("删除被选择参数")
                    onClicked: markParameter.deleteMarkParameter(root.selectedName)
                }
                KButton {
                    objectName: "libraryDefault"
                    width: 140
                    text: qsTr("参数设为默认值")
                    onClicked: markParameter.importMarkParameter(root.selectedName, 0)
                }
            }
        }

        KGroupBox {
            x: 300
            y: 435
            width: 180
            height: 120

            Column {
                anchors.centerIn: parent
                spacing: 20

                KButton {
                    objectName: "libraryOk"
                    width: 140
                    text: qsTr("确定")
                    onClicked: {
                        markParameter.importMarkParameter(root.selectedName, root.curLayer)
                        root.closeWindow()
                    }
                }
                KButton {
                    objectName: "libraryCancel"
                    width: 140
                    text: qsTr("取消")
                    onClicked: root.closeWindow()
                }
            }
        }
    }
}
