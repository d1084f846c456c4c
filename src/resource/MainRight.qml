import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Controls 1.4 as C1
import QtQml.Models 2.15
import "NumberText.js" as NumberText
import "DialogAccess.js" as Dialogs

// Right panel: layer strip, manual motion, production start and stop, mark points.
Item {
    id: root

    objectName: "mainRight"
    width: 335

    // A job runs: the start buttons must not touch its dry-run flag.
    readonly property bool jobRunning: cutter.isRunning || cutThreadCtrl.isRunning
    // A card of the machine that no longer answers: no job starts until it is back.
    readonly property bool cardLost: {
        var lost = userCardManager.cardLinkLost
        for (var i = 0; i < lost.length && i <= userCardManager.cardNum; ++i)
            if (lost[i] === true)
                return true
        return false
    }
    // Setting up is the administrator's and the technician's; the machine buttons and the
    // start are every role's, and the PLC's.
    readonly property bool canSetUp: adminLogin.users[0] === true || adminLogin.users[1] === true
    readonly property bool canRun: canSetUp || adminLogin.users[2] === true || PlcPoll.usePLCSignal

    function axisNames(prefix, count) {
        var names = []
        for (var i = 1; i <= count; ++i)
            names.push(prefix + i)
        return names
    }

    // Jog of one axis kind (0 X, 1 Y, 2 Z) in the direction sign (+1 / -1).
    function jogPress(kind, sign) {
        jogMotion.applyOperaterSpeedToBoardCard()
        var index = kind === 0 ? id_axisX.currentIndex : (kind === 1 ? id_axisY.currentIndex : id_axisZ.currentIndex)
        index = Math.max(0, index)
        if (id_continuous.checked) {
            if (sign > 0)
                userCardManager.moveToPositivelimit(kind, index)
            else
                userCardManager.moveToNegativelimit(kind, index)
        } else {
            var step = NumberText.real(id_step.editText)
            if (step !== undefined)
                userCardManager.moveStep(kind, index, sign * step)
        }
    }

    function jogRelease(kind) {
        if (!id_continuous.checked)
            return
        var index = kind === 0 ? id_axisX.currentIndex : (kind === 1 ? id_axisY.currentIndex : id_axisZ.currentIndex)
        userCardManager.stopCurSelAxis(kind, Math.max(0, index))
    }

    function startJob(dryRun) {
        if (root.jobRunning)
            return
        id_markingDialogOpen()
        PlcThread.plcCutStop = false
        cutter.setNullCut(dryRun)
        if (dryRun)
            cutThreadCtrl.startFourLaserHeadDrill(true, false)
        else
            cutThreadCtrl.startFourLaserHeadDrill(true, userCardManager.cardDoubleGalvo[0] === true)
    }

    // The marking dialog is opened here once it exists in the main window.
    function id_markingDialogOpen() {
        if (typeof id_markingDialog !== "undefined" && Dialogs.dialogOf(id_markingDialog))
            id_markingDialog.item.visible = true
    }

    function stopJob() {
        cutThreadCtrl.setStopFlag(true)
        if (cutter.isRunning)
            cutter.stop()
    }

    Connections {
        target: markAction
        function onCurLayerIndexChanged() { curseManager.layerIndex = markAction.curLayerIndex }
    }

    // Layer strip: layers 0-17 in the first column, 18-35 in the second; it scrolls when the
    // window is too low for all of them.
    Flickable {
        objectName: "layerStrip"
        width: 50
        height: parent.height
        contentHeight: id_markSettingOpen.y + id_markSettingOpen.height + 5
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Grid {
            id: id_layers
            x: 0
            y: 5
            width: 50
            columns: 2
            rows: 18
            flow: Grid.TopToBottom
            spacing: 0

            Repeater {
                model: 36

                ToolButton {
                    objectName: "layer" + index
                    width: 25
                    height: 25
                    flat: true
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("笔号") + index
                    onClicked: actionDispatch.setLayerIndex(index)

                    Rectangle {
                        objectName: "layerSwatch" + index
                        anchors.centerIn: parent
                        width: 22
                        height: 22
                        color: actionDispatch.layerColor[index]
                        border.color: "white"
                    }
                }
            }
        }

        // The advanced marking parameters of the current layer.
        Button {
            id: id_markSettingOpen
            objectName: "markSettingOpen"
            y: id_layers.y + id_layers.height + 5
            width: 50
            height: 25
            padding: 2
            text: qsTr("高级")
            ToolTip.visible: hovered
            ToolTip.text: qsTr("高级标刻参数")
            onClicked: {
                if (typeof id_markSettingDialog !== "undefined" && Dialogs.dialogOf(id_markSettingDialog))
                    id_markSettingDialog.item.visible = true
            }
        }
    }

    TabBar {
        id: id_tabs
        x: 50
        width: root.width - 50
        TabButton { text: qsTr("运动控制") }
    }

    Flickable {
        id: id_flick
        x: 50
        anchors.top: id_tabs.bottom
        anchors.bottom: parent.bottom
        width: root.width - 50
        contentHeight: id_page.height
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: id_page

            objectName: "motionPage"
            width: parent.width
            topPadding: 4
            bottomPadding: 4
            spacing: 6

            Row {
                x: 6
                spacing: 6
                enabled: root.canSetUp
                KFieldColumn {
                    KComboBox {
                        id: id_axisX
                        objectName: "axisX"
                        width: 55
                        caption.text: "X:"
                        visible: userCardManager.xAxisNum > 0
                        model: root.axisNames("X", userCardManager.xAxisNum)
                        onActivated: extendedParameter.curAxisX = index
                    }
                }
                KFieldColumn {
                    KComboBox {
                        id: id_axisY
                        objectName: "axisY"
                        width: 55
                        caption.text: "Y:"
                        visible: userCardManager.yAxisNum > 0
                        model: root.axisNames("Y", userCardManager.yAxisNum)
                        onActivated: extendedParameter.curAxisY = index
                    }
                }
                KFieldColumn {
                    KComboBox {
                        id: id_axisZ
                        objectName: "axisZ"
                        width: 55
                        caption.text: "Z:"
                        visible: userCardManager.zAxisNum > 0
                        model: root.axisNames("Z", userCardManager.zAxisNum)
                        onActivated: {
                            PlcThread.currentGalvo = index
                            console.info("当前选择轴:" + index)
                        }
                    }
                }
            }

            // Jog pad: Y up/down, X left/right, stop between, and a Z column; rows of 36, so the
            // page fits a 900-row screen.
            Item {
                x: 20
                width: 240
                height: 112
                enabled: root.canSetUp

                KButton { objectName: "jogYPlus"; x: 50; y: 0; width: 50; height: 36; text: "Y+"
                    onPressed: root.jogPress(1, 1); onReleased: root.jogRelease(1) }
                KButton { objectName: "jogXMinus"; x: 0; y: 38; width: 50; height: 36; text: "X-"
                    onPressed: root.jogPress(0, -1); onReleased: root.jogRelease(0) }
                KButton { objectName: "jogXYStop"; x: 50; y: 38; width: 50; height: 36; text: "■"
                    onClicked: {
                        userCardManager.stopCurSelAxis(0, Math.max(0, id_axisX.currentIndex))
                        userCardManager.stopCurSelAxis(1, Math.max(0, id_axisY.currentIndex))
                    } }
                KButton { objectName: "jogXPlus"; x: 100; y: 38; width: 50; height: 36; text: "X+"
                    onPressed: root.jogPress(0, 1); onReleased: root.jogRelease(0) }
                KButton { objectName: "jogYMinus"; x: 50; y: 76; width: 50; height: 36; text: "Y-"
                    onPressed: root.jogPress(1, -1); onReleased: root.jogRelease(1) }
                KButton { objectName: "jogZPlus"; x: 180; y: 0; width: 50; height: 36; text: "Z+"
                    onPressed: root.jogPress(2, 1); onReleased: root.jogRelease(2) }
                KButton { objectName: "jogZStop"; x: 180; y: 38; width: 50; height: 36; text: "■"
                    onClicked: userCardManager.stopCurSelAxis(2, Math.max(0, id_axisZ.currentIndex)) }
                KButton { objectName: "jogZMinus"; x: 180; y: 76; width: 50; height: 36; text: "Z-"
                    onPressed: root.jogPress(2, -1); onReleased: root.jogRelease(2) }
            }

            // Continuous move and the step; the step goes below when both do not fit in a row.
            Flow {
                x: 6
                width: parent.width - 12
                spacing: 4
                enabled: root.canSetUp
                KCheckBox {
                    id: id_continuous
                    objectName: "continuousMove"
                    text: qsTr("连续移动")
                    checked: true
                }
                KFieldColumn {
                    topPadding: Math.max(0, (id_continuous.height - id_step.height) / 2)
                    KTextEdit {
                        id: id_step
                        objectName: "jogStep"
                        width: 70
                        caption.text: qsTr("步长:")
                        unit.text: "mm"
                        displayText: "10"
                    }
                }
            }

            // Production options, locked while the marking process runs.
            Grid {
                objectName: "productionOptions"
                x: 10
                columns: 2
                columnSpacing: 10
                rowSpacing: 6
                enabled: root.canSetUp && !cutter.isRunning

                KCheckBox {
                    objectName: "onlyCutSelected"
                    text: qsTr("选择加工")
                    checked: userSetting.onlyCutSelected
                    onToggled: userSetting.onlyCutSelected = checked
                }
                KCheckBox {
                    objectName: "infiniteLoop"
                    text: qsTr("连续加工")
                    checked: markSetting.infiniteLoop
                    onToggled: markSetting.infiniteLoop = checked
                }
                Label { leftPadding: 30; text: qsTr("总数") }
                Label { leftPadding: 30; text: qsTr("时间") }
                KTextInput {
                    objectName: "loopCnt"
                    width: 80
                    displayText: String(markSetting.loopCnt)
                    onEditTextChanged: {
                        var v = NumberText.whole(editText)
                        if (v !== undefined)
                            markSetting.loopCnt = v
                    }
                }
                KFieldColumn {
                    KTextInput {
                        objectName: "loopSpaceTime"
                        width: 80
                        unit.text: "ms"
                        displayText: String(markSetting.loopSpaceTime)
                        onEditTextChanged: {
                            var v = NumberText.whole(editText)
                            if (v !== undefined)
                                markSetting.loopSpaceTime = v
                        }
                    }
                }
            }

            Flow {
                x: 10
                width: parent.width - 20
                spacing: 20
                enabled: root.canSetUp
                KCheckBox {
                    objectName: "usePLCSignal"
                    text: qsTr("启用PLC")
                    checked: extendedParameter.usePLCSignal
                    onToggled: {
                        if (checked)
                            checked = PlcPoll.usePLCSignalFun(true)
                        else
                            extendedParameter.usePLCSignal = false
                        checked = Qt.binding(function() { return extendedParameter.usePLCSignal })
                    }
                }
                KCheckBox {
                    objectName: "bUseSeek"
                    text: qsTr("是否抓靶")
                    checked: extendedParameter.bUseSeek
                    onToggled: extendedParameter.bUseSeek = checked
                }
            }

            Flow {
                x: 10
                width: parent.width - 20
                spacing: 5
                enabled: root.canRun
                KButton {
                    objectName: "toMarkPoint"
                    text: qsTr("到定位点")
                    onClicked: {
                        jogMotion.applyWorkParaToBoardCard()
                        userCardManager.moveXY(Qt.point(extendedParameter.x1StartPoint, extendedParameter.y1StartPoint), 0)
                    }
                }
                KButton {
                    objectName: "setZero"
                    text: qsTr("设置零点")
                    onClicked: {
                        if (userCardManager.onBtnSetZero())
                            markDocument.savePara()
                    }
                }
                KButton {
                    objectName: "moveToZero"
                    text: qsTr("移到零点")
                    onClicked: userCardManager.moveToZero()
                }
                KButton {
                    objectName: "goHome"
                    text: qsTr("回零")
                    onClicked: {
                        if (markAction.jogGoHome() && typeof id_ZeroingDialog !== "undefined" && Dialogs.dialogOf(id_ZeroingDialog))
                            id_ZeroingDialog.item.visible = true
                    }
                }
                KButton {
                    objectName: "redLight"
                    text: galvoCali.bRedLight ? qsTr("关红光") : qsTr("开红光")
                    onClicked: galvoCali.onClickedRedLight()
                }
                KButton {
                    objectName: "camera"
                    text: qsTr("相机")
                    onClicked: {
                        if (typeof id_cameraDialog !== "undefined" && Dialogs.dialogOf(id_cameraDialog))
                            id_cameraDialog.item.openWindow()
                    }
                }
                KButton {
                    objectName: "simulate"
                    text: qsTr("模拟切割")
                    enabled: !root.jobRunning && !root.cardLost
                    onClicked: root.startJob(true)
                }
            }

            // The stop button sits beside it, outside the role gate.
            Item {
                id: id_startRow
                width: parent.width
                height: 50
                enabled: root.canRun
                KButton {
                    objectName: "start"
                    x: 20
                    width: 105
                    height: 50
                    font.pixelSize: 20
                    text: qsTr("开  始")
                    enabled: !PlcPoll.usePLCSignal && !root.jobRunning && !root.cardLost
                    onClicked: root.startJob(false)
                }
            }

            // Mark points. The table gives up rows (down to three) where the screen is low, so
            // the buttons below it stay in sight; it scrolls its rows itself.
            Rectangle {
                id: id_markArea
                width: 280
                height: id_markButtons.y + id_markButtons.height + 6
                color: "#EBEBEB"
                enabled: root.canSetUp

                C1.TableView {
                    id: id_markTable
                    objectName: "markTable"
                    x: 10
                    y: 5
                    width: 260
                    height: Math.max(22 + 3 * 25, Math.min(180, id_flick.height - id_page.bottomPadding - id_markArea.y - y
                                                             - 6 - id_markButtons.height - 6))
                    model: markLocatorModel
                    currentRow: markLocator.nCurrentRow
                    onCurrentRowChanged: {
                        markLocator.nCurrentRow = currentRow
                        markLocator.nSelectRow = currentRow
                    }
                    Component.onCompleted: markLocatorModel.onInit()
                    rowDelegate: Rectangle {
                        height: 25
                        color: styleData.selected ? "lightblue" : "white"
                    }
                    // Narrow columns: the headers keep little padding and a smaller font.
                    headerDelegate: Rectangle {
                        height: 22
                        color: "#F0F0F0"
                        border.color: "#C8C8C8"
                        Text {
                            anchors.fill: parent
                            anchors.leftMargin: 2
                            anchors.rightMargin: 2
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            font.pixelSize: 12
                            elide: Text.ElideRight
                            text: styleData.value
                        }
                    }
                    onDoubleClicked: root.chooseTemplate(row)

                    C1.TableViewColumn { role: "Index"; title: qsTr("序号"); width: 36 }
                    C1.TableViewColumn { role: "Theory"; title: qsTr("理论坐标"); width: 85 }
                    C1.TableViewColumn { role: "Actual"; title: qsTr("实际坐标"); width: 83 }
                    C1.TableViewColumn { role: "formwork"; title: qsTr("模板"); width: 55 }
                }

                Connections {
                    target: markLocator
                    function onNSelectRowChanged() {
                        if (id_markTable.currentRow !== markLocator.nSelectRow)
                            id_markTable.currentRow = markLocator.nSelectRow
                    }
                }

                // Three buttons a row in every language, so the page keeps its height.
                Flow {
                    id: id_markButtons
                    x: 5
                    y: id_markTable.y + id_markTable.height + 6
                    width: 270
                    spacing: 4
                    KButton { objectName: "addMark"; text: qsTr("添加"); onClicked: markLocator.addMarkPoint() }
                    KButton { objectName: "firstMark"; text: qsTr("第一个")
                        onClicked: { markLocator.moveToFirstPoint(); markLocator.showTemplate() } }
                    KButton { objectName: "recongMark"; text: qsTr("识别"); onClicked: markLocator.recongMark() }
                    KButton { objectName: "prevMark"; text: qsTr("前一个"); onClicked: markLocator.moveToPrevPoint() }
                    KButton { objectName: "nextMark"; text: qsTr("后一个"); onClicked: markLocator.moveToNextPoint() }
                    KButton { objectName: "resetMark"; text: qsTr("重置"); onClicked: markLocator.resetMarkPoint() }
                    KButton { objectName: "lastMark"; text: qsTr("最后一个"); onClicked: markLocator.moveToLastPoint() }
                    KButton {
                        objectName: "autoPosition"
                        // The controller holds the button's state as its text; it is shown translated.
                        text: markLocator.testName === "自动定位" ? qsTr("自动定位")
                                                                  : (markLocator.testName === "停止" ? qsTr("停止") : markLocator.testName)
                        onClicked: {
                            if (markLocator.testName === "自动定位") {
                                markLocator.autoPosion()
                                markLocator.testName = "停止"
                                console.info("试刻...")
                            } else {
                                markLocator.testName = "自动定位"
                                markLocator.stopAutoPosion()
                                console.info("停止...")
                            }
                        }
                    }
                    KButton { objectName: "applyMark"; text: qsTr("应用"); onClicked: markLocator.applyResult(0, 0) }
                }
            }
        }

        // Stopping is never refused: outside the role-gated page.
        KButton {
            objectName: "stop"
            x: 150
            y: id_page.y + id_startRow.y
            width: 105
            height: 50
            font.pixelSize: 20
            text: qsTr("停  止")
            onClicked: root.stopJob()
        }
    }

    // Template choice for a mark point's template cell.
    property int templateRow: -1
    function chooseTemplate(row) {
        if (!markLocator.haveMark() || row >= markLocator.getMarkCount())
            return
        templateRow = row
        id_templateMenu.popup()
    }
    function applyTemplate(name) {
        markLocator.setFormwork(templateRow, name)
        markLocator.addTemplate(templateRow, name)
    }

    KMenu {
        id: id_templateMenu
        objectName: "templateMenu"
    }
    Instantiator {
        model: contourView.contourNames
        MenuItem {
            text: modelData
            onTriggered: root.applyTemplate(modelData)
        }
        onObjectAdded: id_templateMenu.insertItem(index, object)
        onObjectRemoved: id_templateMenu.removeItem(object)
    }
}
