import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "NumberText.js" as NumberText

// Multi-step drilling process of each layer and head with the layer's marking values.
// Every field writes the live property as soon as its whole text is a number.
KWindow {
    id: root

    objectName: "multipleProcessingDialog"
    title: qsTr("钻孔工艺设置")
    width: Math.max(680, id_body.implicitWidth + 40)
    height: Math.max(725, id_body.implicitHeight + 65)

    property int curLayer: 1
    property var layerList: [1]
    readonly property int step: Math.max(0, id_step.currentIndex)
    readonly property int head: Math.max(0, id_head.currentIndex)
    readonly property bool zStep: extendedParameter.zStepMode
    readonly property int mode: userCardManager.cardCuttingMode

    // Copy holders of the sixteen copied fields, by field object name.
    property var copied: ({})
    property bool hasCopy: false

    onVisibleChanged: {
        if (visible)
            refreshLayers()
    }

    function refreshLayers() {
        var counts = actionDispatch.countByLayerIndex()
        var list = [1]
        var first = -1
        for (var n = 1; n < 36; ++n) {
            if (Number(counts[n]) > 0) {
                if (first < 0)
                    first = n
                if (n !== 1)
                    list.push(n)
            }
        }
        layerList = list
        if (first > 0)
            curLayer = first
        id_layer.currentIndex = layerList.indexOf(curLayer) >= 0 ? layerList.indexOf(curLayer) : 0
    }

    // Element [curLayer][head][step] of a nested list of the extended parameters.
    function stepValue(prop) {
        var l = extendedParameter[prop]
        return (l && l[curLayer] && l[curLayer][head] !== undefined) ? l[curLayer][head][step] : 0
    }
    function writeStep(prop, text) {
        var v = NumberText.real(text)
        if (v === undefined)
            return
        var copy = extendedParameter[prop]
        if (copy[curLayer][head][step] === v)
            return
        copy[curLayer][head][step] = v
        extendedParameter[prop] = copy
    }
    // Entry [curLayer] of a flat per-layer list of the marking parameters, written in place.
    function writeLayer(prop, text, whole) {
        var v = NumberText.parse(text, whole === true)
        if (v === undefined)
            return false
        if (markParameter[prop][curLayer] !== v)
            markParameter[prop][curLayer] = v
        return true
    }
    function writeScalar(prop, text, whole) {
        var v = NumberText.parse(text, whole === true)
        if (v !== undefined)
            extendedParameter[prop] = v
    }

    readonly property var copyFields: [id_speed, id_power, id_freq, id_pulseWidth, id_focusPos, id_height, id_workTimes,
        id_repeatCnt, id_stratAngle, id_stepAngle, id_laserOnDelay, id_laserOffDelay, id_markDelay, id_polyDelay,
        id_jumpSpeed, id_maxJumpDelay]

    function copyParams() {
        var c = {}
        for (var i = 0; i < copyFields.length; ++i)
            c[copyFields[i].objectName] = copyFields[i].editText
        copied = c
        hasCopy = true
    }
    function pasteParams() {
        for (var i = 0; i < copyFields.length; ++i)
            copyFields[i].editText = copied[copyFields[i].objectName]
    }

    ColumnLayout {
        id: id_body
        x: 20
        y: 45
        width: root.width - 40
        height: root.height - 65
        spacing: 10

        // Top rows, in three columns.
        Row {
            Layout.leftMargin: 10
            spacing: 40
            KFieldColumn {
                spacing: 10
                KComboBox {
                    objectName: "cuttingMode"
                    width: Math.max(110, implicitWidth)
                    caption.text: qsTr("加工模式")
                    model: [qsTr("振镜"), qsTr("电机 + 振镜"), qsTr("路径画圆")]
                    currentIndex: userCardManager.cardCuttingMode
                    onActivated: userCardManager.cardCuttingMode = index
                }
                KComboBox {
                    objectName: "overMoveMode"
                    width: Math.max(110, implicitWidth)
                    caption.text: qsTr("加工结束后")
                    model: [qsTr("不移动"), qsTr("移动到起始点"), qsTr("移动到上料点"), qsTr("移动到下料点")]
                    currentIndex: userCardManager.cardOverMoveMode
                    onActivated: userCardManager.cardOverMoveMode = index
                }
                KComboBox {
                    objectName: "processIndex"
                    width: Math.max(110, implicitWidth)
                    model: [qsTr("1次加工"), qsTr("2次加工"), qsTr("3次加工"), qsTr("4次加工"), qsTr("5次加工")]
                    currentIndex: extendedParameter.processIndex[root.curLayer]
                    onActivated: extendedParameter.processIndex[root.curLayer] = index
                }
            }
            KFieldColumn {
                spacing: 10
                Row {
                    spacing: 4
                    Rectangle {
                        width: 20
                        height: 20
                        color: actionDispatch.layerColor[root.curLayer]
                    }
                    KComboBox {
                        id: id_layer
                        objectName: "layer"
                        width: Math.max(100, implicitWidth)
                        model: root.layerList
                        displayText: "  " + qsTr("笔号") + root.curLayer
                        delegate: ItemDelegate {
                            width: id_layer.width
                            text: "  " + qsTr("笔号") + modelData
                        }
                        onActivated: root.curLayer = root.layerList[index]
                    }
                }
                KTextEdit {
                    objectName: "cncLaserOnNum"
                    caption.text: qsTr("出光指令条数")
                    displayText: String(extendedParameter.cncLaserOnNum)
                    onEditTextChanged: root.writeScalar("cncLaserOnNum", editText, true)
                }
                KComboBox {
                    id: id_step
                    objectName: "step"
                    width: Math.max(110, implicitWidth)
                    model: extendedParameter.processIndex[root.curLayer] + 1
                    displayText: " " + qsTr("次数--") + (currentIndex + 1)
                    delegate: ItemDelegate {
                        width: id_step.width
                        text: " " + qsTr("次数--") + (index + 1)
                    }
                }
            }
            KFieldColumn {
                spacing: 10
                KCheckBox {
                    height: 25
                    objectName: "useLayerIndex"
                    text: qsTr("该层是否加工")
                    checked: markParameter.useLayerIndex[root.curLayer] === true
                    onToggled: {
                        var copy = markParameter.useLayerIndex
                        copy[root.curLayer] = checked
                        markParameter.useLayerIndex = copy
                    }
                }
                KCheckBox {
                    height: 25
                    objectName: "zStepMode"
                    text: qsTr("Z轴步进模式")
                    checked: extendedParameter.zStepMode
                    onToggled: extendedParameter.zStepMode = checked
                }
                KComboBox {
                    id: id_head
                    objectName: "head"
                    width: Math.max(110, implicitWidth)
                    model: [qsTr("振镜头1"), qsTr("振镜头2"), qsTr("振镜头3"), qsTr("振镜头4")]
                }
            }
        }

        RowLayout {
            spacing: 20
            ColumnLayout {
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                spacing: 10
            KGroupBox {
                Layout.fillWidth: true
                title: qsTr("加工参数")
                KFieldColumn {
                    spacing: 8
                    KTextEdit { id: id_speed; objectName: "speed"; caption.text: qsTr("速度"); unit.text: "mm/s"
                        displayText: String(root.stepValue("speed")); onEditTextChanged: root.writeStep("speed", editText) }
                    KTextEdit { id: id_power; objectName: "power"; caption.text: qsTr("功率"); unit.text: "%"
                        displayText: String(root.stepValue("power")); onEditTextChanged: root.writeStep("power", editText) }
                    KTextEdit { id: id_freq; objectName: "freq"; caption.text: qsTr("频率"); unit.text: "KHz"
                        displayText: String(root.stepValue("freq")); onEditTextChanged: root.writeStep("freq", editText) }
                    KTextEdit { id: id_pulseWidth; objectName: "pulseWidth"; caption.text: qsTr("Q脉宽"); unit.text: "ns"
                        displayText: String(root.stepValue("pulseWidth")); onEditTextChanged: root.writeStep("pulseWidth", editText) }
                }
            }
            KGroupBox {
                Layout.fillWidth: true
                Layout.fillHeight: true
                title: qsTr("延时参数")
                KFieldColumn {
                    spacing: 6
                    KTextEdit { id: id_laserOnDelay; objectName: "laserOnDelay"; caption.text: qsTr("开光延时"); unit.text: "us"
                        displayText: String(markParameter.laserOnDelay[root.curLayer]); onEditTextChanged: root.writeLayer("laserOnDelay", editText) }
                    KTextEdit { id: id_laserOffDelay; objectName: "laserOffDelay"; caption.text: qsTr("关光延时"); unit.text: "us"
                        displayText: String(markParameter.laserOffDelay[root.curLayer]); onEditTextChanged: root.writeLayer("laserOffDelay", editText) }
                    KTextEdit { id: id_markDelay; objectName: "markDelay"; caption.text: qsTr("结束延时"); unit.text: "us"
                        displayText: String(markParameter.markDelay[root.curLayer]); onEditTextChanged: root.writeLayer("markDelay", editText) }
                    KTextEdit { id: id_polyDelay; objectName: "polyDelay"; caption.text: qsTr("多边形延时"); unit.text: "us"
                        displayText: String(markParameter.polyDelay[root.curLayer]); onEditTextChanged: root.writeLayer("polyDelay", editText) }
                    KTextEdit { id: id_maxJumpDelay; objectName: "maxJumpDelay"; caption.text: qsTr("跳转延时"); unit.text: "us"
                        displayText: String(markParameter.maxJumpDelay[root.curLayer]); onEditTextChanged: root.writeLayer("maxJumpDelay", editText) }
                    KTextEdit { id: id_jumpSpeed; objectName: "jumpSpeed"; caption.text: qsTr("跳转速度"); unit.text: "mm/s"
                        displayText: String(markParameter.jumpSpeed[root.curLayer]); onEditTextChanged: root.writeLayer("jumpSpeed", editText) }
                }
            }
            }
            ColumnLayout {
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                spacing: 10
            KGroupBox {
                Layout.fillWidth: true
                Layout.fillHeight: true
                title: qsTr("Z轴参数")
                // One of the two columns shows; the box holds the shown one.
                Column {
                    KFieldColumn {
                        spacing: 6
                        visible: !root.zStep
                        KCheckBox {
                            objectName: "useZAxisMark2"
                            text: qsTr("使用Z轴螺旋加工")
                            checked: extendedParameter.useZAxisMark2
                            onToggled: extendedParameter.useZAxisMark2 = checked
                        }
                        KCheckBox {
                            objectName: "returnPointStrat"
                            text: qsTr("回到起始点")
                            checked: extendedParameter.returnPointStrat[root.curLayer][root.head] === true
                            onToggled: {
                                var copy = extendedParameter.returnPointStrat
                                copy[root.curLayer][root.head] = checked
                                extendedParameter.returnPointStrat = copy
                            }
                        }
                        KTextEdit { objectName: "stratHeight"; caption.text: qsTr("加工起始高度"); unit.text: "mm"; enabled: extendedParameter.useZAxisMark2
                            displayText: String(root.stepValue("stratHeight")); onEditTextChanged: root.writeStep("stratHeight", editText) }
                        KTextEdit { objectName: "endHeight"; caption.text: qsTr("加工结束高度"); unit.text: "mm"; enabled: extendedParameter.useZAxisMark2
                            displayText: String(root.stepValue("endHeight")); onEditTextChanged: root.writeStep("endHeight", editText) }
                        KTextEdit { objectName: "zAxisSpeed"; caption.text: qsTr("Z轴移动速度"); unit.text: "mm/s"; enabled: extendedParameter.useZAxisMark2
                            displayText: String(root.stepValue("zAxisSpeed")); onEditTextChanged: root.writeStep("zAxisSpeed", editText) }
                        KTextEdit { objectName: "marks2"; caption.text: qsTr("标刻次数"); enabled: !extendedParameter.useZAxisMark2
                            displayText: String(extendedParameter.marks2); onEditTextChanged: root.writeScalar("marks2", editText, true) }
                    }
                    KFieldColumn {
                        spacing: 6
                        visible: root.zStep
                        KTextEdit { id: id_focusPos; objectName: "fFocusPosList"; caption.text: qsTr("起始位置"); unit.text: "mm"
                            displayText: String(markParameter.fFocusPosList[root.curLayer]); onEditTextChanged: root.writeLayer("fFocusPosList", editText) }
                        KTextEdit { id: id_height; objectName: "fHeightList"; caption.text: qsTr("给进高度"); unit.text: "mm"
                            displayText: String(markParameter.fHeightList[root.curLayer]); onEditTextChanged: root.writeLayer("fHeightList", editText) }
                        KTextEdit { id: id_workTimes; objectName: "nWorkTimesList"; caption.text: qsTr("总加工次数")
                            displayText: String(markParameter.nWorkTimesList[root.curLayer]); onEditTextChanged: root.writeLayer("nWorkTimesList", editText, true) }
                        KTextEdit { id: id_repeatCnt; objectName: "repeatCnt"; caption.text: qsTr("抬升加工次数")
                            displayText: String(markParameter.repeatCnt[root.curLayer]); onEditTextChanged: root.writeLayer("repeatCnt", editText, true) }
                        KTextEdit { id: id_stratAngle; objectName: "stratAngle"; caption.text: qsTr("起始角度")
                            displayText: String(markParameter.stratAngle[root.curLayer]); onEditTextChanged: root.writeLayer("stratAngle", editText) }
                        KTextEdit { id: id_stepAngle; objectName: "stepAngle"; caption.text: qsTr("累进角度")
                            displayText: String(markParameter.stepAngle[root.curLayer]); onEditTextChanged: root.writeLayer("stepAngle", editText) }
                    }
                }
            }
            KGroupBox {
                objectName: "stageBox"
                Layout.fillWidth: true
                title: qsTr("平台运动参数")
                enabled: root.mode !== 0
                KFieldColumn {
                    spacing: 6
                    KTextEdit { objectName: "fLargeFaceLineAccelerationList"; caption.text: qsTr("直线加速度:"); unit.text: "mm/s^2"
                        displayText: String(markParameter.fLargeFaceLineAccelerationList[root.curLayer])
                        onEditTextChanged: root.writeLayer("fLargeFaceLineAccelerationList", editText) }
                    KTextEdit { objectName: "fLargeFaceTurnAccelerationList"; caption.text: qsTr("转弯加速度:"); unit.text: "mm/s^2"
                        displayText: String(markParameter.fLargeFaceTurnAccelerationList[root.curLayer])
                        onEditTextChanged: root.writeLayer("fLargeFaceTurnAccelerationList", editText) }
                    KTextEdit { objectName: "fLargeFaceTargetSpeedList"; caption.text: qsTr("目标速度:"); unit.text: "mm/s"
                        displayText: String(markParameter.fLargeFaceTargetSpeedList[root.curLayer])
                        onEditTextChanged: {
                            if (root.writeLayer("fLargeFaceTargetSpeedList", editText))
                                curseModel.maxXValue = markParameter.fLargeFaceTargetSpeedList[root.curLayer]
                        } }
                    KTextEdit { objectName: "fLineWidthList"; caption.text: qsTr("线宽:"); unit.text: "mm"
                        displayText: String(markParameter.fLineWidthList[root.curLayer])
                        onEditTextChanged: root.writeLayer("fLineWidthList", editText) }
                }
            }
            }
        }

        KGroupBox {
            objectName: "circleBox"
            Layout.fillWidth: true
            title: qsTr("路径画圆参数")
            enabled: root.mode === 2
            Row {
                spacing: 30
                KFieldColumn {
                    spacing: 6
                    KTextEdit { objectName: "flyJumpSpeed"; width: 60; caption.text: qsTr("图形跳转速度")
                        displayText: String(markParameter.flyJumpSpeed[root.curLayer]); onEditTextChanged: root.writeLayer("flyJumpSpeed", editText) }
                    KTextEdit { objectName: "flySpacingCir"; width: 60; caption.text: qsTr("画圆间距")
                        displayText: String(markParameter.flySpacingCir[root.curLayer]); onEditTextChanged: root.writeLayer("flySpacingCir", editText) }
                }
                KFieldColumn {
                    spacing: 6
                    KTextEdit { objectName: "flyGalvoX"; width: 60; caption.text: qsTr("振镜宽度")
                        displayText: String(markParameter.flyGalvoX[root.curLayer]); onEditTextChanged: root.writeLayer("flyGalvoX", editText) }
                    KTextEdit { objectName: "flyBlockSizeX"; width: 60; caption.text: qsTr("分块宽度")
                        displayText: String(markParameter.flyBlockSizeX[root.curLayer]); onEditTextChanged: root.writeLayer("flyBlockSizeX", editText) }
                }
                KFieldColumn {
                    spacing: 6
                    KTextEdit { objectName: "flyGalvoY"; width: 60; caption.text: qsTr("振镜高度")
                        displayText: String(markParameter.flyGalvoY[root.curLayer]); onEditTextChanged: root.writeLayer("flyGalvoY", editText) }
                    KTextEdit { objectName: "flyBlockSizeY"; width: 60; caption.text: qsTr("分块高度")
                        displayText: String(markParameter.flyBlockSizeY[root.curLayer]); onEditTextChanged: root.writeLayer("flyBlockSizeY", editText) }
                }
                Column {
                    spacing: 6
                    KButton { objectName: "getData"; text: qsTr("获取数据")
                        onClicked: { markAction.saveSetup(); fly2DCutPara.getData() } }
                    KButton { objectName: "readyData"; text: qsTr("数据规划"); enabled: fly2DCutPara.readyDataBtnCtrl
                        onClicked: fly2DCutPara.readyData() }
                }
            }
        }

        Item { Layout.fillHeight: true }

        Row {
            Layout.leftMargin: 20
            spacing: 20
            KButton { objectName: "copyParams"; text: qsTr("复制参数"); visible: root.zStep; onClicked: root.copyParams() }
            KButton { objectName: "pasteParams"; text: qsTr("粘贴参数"); visible: root.zStep; enabled: root.hasCopy; onClicked: root.pasteParams() }
            KButton {
                objectName: "applyAllHeads"
                width: Math.max(110, implicitWidth)
                text: qsTr("应用全部振镜头")
                onClicked: extendedParameter.appSetAllGalvoParamter(root.curLayer, extendedParameter.processIndex[root.curLayer], root.step, root.head)
            }
            KButton { objectName: "save"; text: qsTr("保存"); enabled: !galvoCali.testRunning; onClicked: markAction.saveSetup() }
            KButton { objectName: "cancel"; text: qsTr("取消"); onClicked: root.closeWindow() }
        }

        // What "保存" keeps, and what the drawing keeps: a drawing opened later brings its own.
        Label {
            objectName: "keptWhere"
            // Wrapped to the dialog's width; its one-line width must not widen the dialog.
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            wrapMode: Text.Wrap
            text: qsTr("“保存”把参数存入本机的设置, 下次启动仍在。图纸的参数在保存图纸时 (文件 › 另存为...) 存入图纸旁的 .ini 文件, 打开图纸时读回, 取代本机的参数。")
        }
    }
}
