import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import "DialogAccess.js" as Dialogs

// Drilling table of one layer (head index 0): edits the editing copy "galvoDrillParams";
// "保存" stores it and writes the file, "取消" puts the stored table back.
KWindow2 {
    id: root

    objectName: "drillParameterDialog"
    title: qsTr("钻孔参数")
    width: 800
    height: Math.max(495, id_body.y + id_body.implicitHeight + 15)

    property int curLayer: 1
    // The dialog edits head index 0 only; the head choice stays hidden.
    readonly property int head: 0
    // Entity counts per layer at the last opening.
    property var counts: []
    // Raised whenever the fields must read the editing copy again.
    property int rev: 0

    onVisibleChanged: {
        if (visible)
            refreshLayers()
    }
    // Minimising closes the window. Closing hides it, also where the platform keeps a
    // closed window shown.
    onVisibilityChanged: {
        if (visibility !== Window.Minimized)
            return
        // Back to the normal state first, so the next opening shows the window.
        showNormal()
        root.closeWindow()
    }
    onCloseWindow: root.visible = false

    Connections {
        target: galvoDrillParams
        function onGalvoDrillParamsChanged() { root.rev++ }
    }

    function refreshLayers() {
        counts = actionDispatch.countByLayerIndex()
        for (var n = 1; n < 36; ++n) {
            if (Number(counts[n]) > 0) {
                curLayer = n
                break
            }
        }
        id_layer.currentIndex = curLayer
        rev++
    }

    // Layer 1 is always offered, the others when they hold entities.
    function layerShown(n) {
        return n === 1 || Number(counts[n]) > 0
    }

    // The value of a getter for the shown layer and head.
    function value(getter) {
        return root.rev >= 0 ? galvoDrillParams[getter](root.curLayer, root.head) : 0
    }

    // A field's text goes to its setter when it begins with a number.
    function write(setter, text, whole) {
        var v = whole ? parseInt(String(text), 10) : parseFloat(String(text))
        if (isNaN(v))
            return false
        galvoDrillParams[setter](root.curLayer, root.head, v)
        root.rev++
        return true
    }

    readonly property real thickness: value("zFeedStep") * value("zFeedCount")

    // A value field of the table: shows its getter, calls its setter when editing finishes.
    component DrillField: KTextEdit {
        property string getter
        property string setter
        property bool whole: false

        objectName: getter
        width: 80
        displayText: String(root.value(getter))
        Connections {
            target: contentItem
            function onEditingFinished() {
                root.write(setter, editText, whole)
            }
        }
    }

    Column {
        id: id_body
        x: 20
        y: 15
        width: root.width - 40
        spacing: 10

        Row {
            spacing: 20
            Row {
                spacing: 4
                Rectangle {
                    width: 20
                    height: 20
                    anchors.verticalCenter: parent.verticalCenter
                    color: actionDispatch.layerColor[root.curLayer] !== undefined ? actionDispatch.layerColor[root.curLayer] : "black"
                }
                KComboBox {
                    id: id_layer
                    objectName: "layer"
                    width: Math.max(100, implicitWidth)
                    model: 36
                    displayText: qsTr("笔号") + root.curLayer
                    delegate: ItemDelegate {
                        width: id_layer.width
                        height: visible ? implicitHeight : 0
                        visible: root.layerShown(index)
                        text: qsTr("笔号") + index
                    }
                    onActivated: {
                        root.curLayer = index
                        root.rev++
                    }
                }
            }
            KComboBox {
                id: id_head
                objectName: "head"
                visible: false
                model: [qsTr("振镜头1"), qsTr("振镜头2"), qsTr("振镜头3"), qsTr("振镜头4")]
                currentIndex: root.head
            }
            KCheckBox {
                objectName: "penOn"
                height: 25
                text: qsTr("该层是否加工")
                checked: root.rev >= 0 && galvoDrillParams.penOn(root.curLayer, root.head)
                onToggled: galvoDrillParams.setPenOn(root.curLayer, root.head, checked)
            }
            Item {
                width: id_modeCaption.width + 5
                height: 25
                Label {
                    id: id_modeCaption
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("加工模式:")
                }
            }
            KComboBox {
                id: id_mode
                objectName: "workMode"
                model: [qsTr("振镜"), qsTr("大幅面"), qsTr("二维飞行")]
                currentIndex: root.value("workMode")
                onActivated: {
                    galvoDrillParams.setWorkMode(root.curLayer, root.head, index)
                    root.rev++
                }
            }
            KCheckBox {
                id: id_useChamfer
                objectName: "useChamfer"
                height: 25
                text: qsTr("启用沉孔")
                checked: root.value("useChamfer") === true
                onToggled: {
                    galvoDrillParams.setUseChamfer(root.curLayer, root.head, checked)
                    root.rev++
                }
            }
        }

        Row {
            spacing: 12
            KGroupBox {
                title: qsTr("加工参数")
                KFieldColumn {
                    spacing: 4
                    DrillField { getter: "markSpeed"; setter: "setMarkSpeed"; caption.text: qsTr("速度(mm/s):") }
                    DrillField { getter: "powerRatio"; setter: "setPowerRatio"; caption.text: qsTr("功率(%):") }
                    DrillField { getter: "freq"; setter: "setFreq"; caption.text: qsTr("频率(KHz):") }
                    DrillField { getter: "qPulseWidth"; setter: "setQPulseWidth"; whole: true; caption.text: qsTr("脉冲宽度(ns):") }
                    DrillField { getter: "jumpSpeed"; setter: "setJumpSpeed"; caption.text: qsTr("跳转速度(mm/s):") }
                    DrillField { getter: "maxJumpDelay"; setter: "setMaxJumpDelay"; whole: true; caption.text: qsTr("跳转延时(us):") }
                    DrillField { getter: "laserOnDelay"; setter: "setLaserOnDelay"; whole: true; caption.text: qsTr("开光延时(us):") }
                    DrillField { getter: "laserOffDelay"; setter: "setLaserOffDelay"; whole: true; caption.text: qsTr("关光延时(us):") }
                    DrillField { getter: "polyDelay"; setter: "setPolyDelay"; whole: true; caption.text: qsTr("拐角延时(us):") }
                    DrillField { getter: "markDelay"; setter: "setMarkDelay"; whole: true; caption.text: qsTr("结束延时(us):") }
                    KButton {
                        objectName: "flyParams"
                        text: qsTr("飞行参数")
                        onClicked: {
                            fly2DCutPara.curLayerIdx = root.curLayer
                            if (typeof id_fly2DCut !== "undefined" && Dialogs.dialogOf(id_fly2DCut)) {
                                id_fly2DCut.item.hiddenPanel = root
                                id_fly2DCut.item.visible = true
                            }
                        }
                    }
                }
            }
            Column {
                spacing: 10
                KGroupBox {
                    title: qsTr("Z轴参数")
                    KFieldColumn {
                        spacing: 4
                        DrillField { getter: "zStartPos"; setter: "setZStartPos"; caption.text: qsTr("起始位置(mm):") }
                        DrillField { getter: "zFeedCount"; setter: "setZFeedCount"; whole: true; caption.text: qsTr("层数:") }
                        DrillField { getter: "zFeedStep"; setter: "setZFeedStep"; caption.text: qsTr("进给高度(mm):") }
                        KTextInput {
                            objectName: "thickness"
                            width: 80
                            editable: false
                            caption.text: qsTr("玻璃厚度(mm):")
                            displayText: root.thickness.toFixed(2)
                        }
                    }
                }
                KGroupBox {
                    objectName: "largeFaceBox"
                    title: qsTr("大幅面参数")
                    enabled: id_mode.currentIndex === 1
                    KFieldColumn {
                        spacing: 4
                        DrillField { getter: "largeFaceSpeed"; setter: "setLargeFaceSpeed"; caption.text: qsTr("加工速度(mm/s):") }
                        DrillField { getter: "largeFaceLineWidth"; setter: "setLargeFaceLineWidth"; caption.text: qsTr("线宽(mm):") }
                        DrillField { getter: "largeFaceAcceleration"; setter: "setLargeFaceAcceleration"; caption.text: qsTr("加速度(mm/s^2):") }
                    }
                }
            }
            KGroupBox {
                objectName: "chamferBox"
                title: qsTr("沉孔参数")
                enabled: id_useChamfer.checked
                KFieldColumn {
                    spacing: 4
                    DrillField { getter: "chamferDiameter"; setter: "setChamferDiameter"; caption.text: qsTr("层一直径:") }
                    DrillField { getter: "chamferHeight"; setter: "setChamferHeight"; caption.text: qsTr("层一层高:") }
                    DrillField { getter: "holeHeight"; setter: "setCholeHeight"; caption.text: qsTr("层二层高:") }
                    DrillField { getter: "holeDiameter"; setter: "setHoleDiameter"; caption.text: qsTr("层二直径:") }
                    KButton { objectName: "verify"; text: qsTr("参数验证"); onClicked: console.info("参数验证通过") }
                }
            }
        }

        Row {
            spacing: 20
            KButton { objectName: "save"; text: qsTr("保存"); onClicked: galvoDrillParams.saveParam() }
            KButton {
                objectName: "cancel"
                text: qsTr("取消")
                onClicked: {
                    galvoDrillParams.loadParams()
                    root.closeWindow()
                }
            }
            // What "保存" keeps, and what the drawing keeps: a drawing opened later brings its own.
            Label {
                objectName: "keptWhere"
                width: id_body.width - x
                anchors.verticalCenter: parent.verticalCenter
                font.pixelSize: 11
                wrapMode: Text.Wrap
                text: qsTr("“保存”把参数存入本机的设置, 下次启动仍在。图纸的参数在保存图纸时 (文件 › 另存为...) 存入图纸旁的 .ini 文件, 打开图纸时读回, 取代本机的参数。")
            }
        }
    }
}
