import QtQuick 2.15
import QtQuick.Controls 2.15
import "DialogAccess.js" as Dialogs

// The top strip: menu bar, two rows of tool buttons and the alarm banners. Every entry calls
// a slot of the hub, the views or the marking side, or opens one of the window's dialogs.
Rectangle {
    id: root

    objectName: "mainTop"
    height: 112
    color: "transparent"

    readonly property bool emergencyStop: {
        var s = userCardManager.cardInputState
        return s.length > 0 && (s[0] & 0x80) !== 0
    }
    readonly property bool hasWarning: userCardManager.deviceWarningString !== ""
    // While a job runs the drawing and the settings it started with stay: the File entries
    // that would replace them wait; Exit asks to stop the job.
    readonly property bool jobRunning: cutter.isRunning || cutThreadCtrl.isRunning
    readonly property bool bannersShown: emergencyStop || hasWarning

    function openDialog(loader) {
        var dialog = Dialogs.dialogOf(loader)
        if (dialog)
            dialog.visible = true
    }

    function startDraw(operation, prompt) {
        actionDispatch.reset()
        drawingView.notifyDrawInfo(prompt)
        actionDispatch.currentOperation = operation
    }

    // A mode in which the canvas hands each picked point to the hub; another mode ends first.
    function startPick(operation, prompt) {
        if (actionDispatch.currentOperation !== "select")
            actionDispatch.reset()
        drawingView.notifyDrawInfo(prompt)
        actionDispatch.currentOperation = operation
    }

    function endManualOrder() {
        if (actionDispatch.currentOperation === "setEntityOrder")
            actionDispatch.reset()
        actionDispatch.setAllEntityUnManualSort(false)
        // The marks drawn white go.
        drawingView.notifyUpdate()
    }

    function placeText(dialog) {
        actionDispatch.reset()
        actionDispatch.currentOperation = "select"
        openDialog(dialog)
    }

    function saveAs() {
        markAction.newSaveFile()
        markAction.saveCurrentFileName_WriteContent()
    }

    function openDrillParameters() {
        var mode = galvoDrillMode.mode()
        if (mode === 0)
            openDialog(id_MultipleProcessing)
        else if (mode === 1)
            openDialog(id_drillProcessParameter)
    }

    function chooseLanguage(index) {
        if (systemParameter.languageIndex === index)
            return
        systemParameter.languageIndex = index
        // The box waits until the menu has closed.
        Qt.callLater(markAction.showMessageSlot, index === 2 ? qsTr("重啓軟件後語言設定才生效") : qsTr("重启软件后语言设置才生效"))
    }

    function selectionCentre() {
        var b = actionDispatch.getSelectedBox()
        return Qt.point(b.x + b.width / 2, b.y + b.height / 2)
    }

    function placeSelection(moveX, moveY) {
        var c = selectionCentre()
        actionDispatch.tanslateSelected(moveX ? -c.x : 0, moveY ? -c.y : 0)
        markAction.updateList()
    }

    function edited() {
        markAction.updateList()
    }

    // An entry that asks at once (a file dialog or a box, each with its own event loop) runs
    // later, once its menu has closed: otherwise the menu stays open behind the question.
    component Entry: MenuItem {
        property var run
        property bool asks: false
        onTriggered: asks ? Qt.callLater(run) : run()
    }

    component Language: MenuItem {
        property int index
        checkable: true
        checked: systemParameter.languageIndex === index
        onTriggered: {
            chooseLanguage(index)
            checked = Qt.binding(function() { return systemParameter.languageIndex === index })
        }
    }

    // A tool shows its theme icon; without one it shows its tip as text.
    component Tool: ToolButton {
        property string tip
        property string iconName
        property var run
        readonly property bool iconShown: styleWindow.hasIcon(iconName)
        width: iconShown || tip === "" ? 30 : Math.max(30, implicitWidth)
        height: 30
        text: iconShown ? "" : tip
        display: iconShown ? AbstractButton.IconOnly : AbstractButton.TextOnly
        icon.name: iconShown ? iconName : ""
        icon.width: 20
        icon.height: 20
        ToolTip.text: tip
        ToolTip.visible: hovered && tip !== ""
        ToolTip.delay: 500
        onClicked: if (run) run()
    }

    Flickable {
        objectName: "menuStrip"
        width: root.bannersShown ? id_banners.x - 4 : parent.width
        height: id_menuBar.height
        contentWidth: id_menuBar.implicitWidth
        contentHeight: height
        clip: true
        interactive: contentWidth > width

        MenuBar {
            id: id_menuBar
            objectName: "menuBar"
            width: implicitWidth
            background: Rectangle { color: styleWindow.strWindowStyleColor1 }

            // A menu closed while the mouse rests on its title (Escape) leaves the bar waiting
            // in its open mode: the next title opens on hover and the click closes it again.
            // Closing the title's menu the bar's own way ends that mode.
            delegate: MenuBarItem {
                id: id_barItem
                function leaveOpenMode() {
                    for (var i = 0; i < id_menuBar.count; ++i) {
                        var m = id_menuBar.menuAt(i)
                        if (m && m.visible)
                            return
                    }
                    if (id_barItem.highlighted)
                        id_barItem.triggered()
                }
                Connections {
                    target: id_barItem.menu
                    function onClosed() { Qt.callLater(id_barItem.leaveOpenMode) }
                }
            }

            KMenu {
                objectName: "fileMenu"
                title: qsTr(" 文件 ")
                Entry { objectName: "openVector"; text: qsTr("打开矢量文件"); asks: true; enabled: !root.jobRunning; run: function() { markAction.newOpenFile(false) } }
                Entry { objectName: "openBitmap"; text: qsTr("打开位图文件"); asks: true; enabled: !root.jobRunning; run: function() { actionDispatch.importImage() } }
                Entry { objectName: "saveAs"; text: qsTr("另存为..."); asks: true; run: root.saveAs }
                Entry {
                    objectName: "systemSettings"
                    text: qsTr("系统设置")
                    enabled: !root.jobRunning
                    run: function() { actionDispatch.reset(); openDialog(id_SystemParameterDialog) }
                }
                KMenu {
                    id: id_recent
                    objectName: "recentFiles"
                    title: qsTr("打开最近文件")
                    enabled: !root.jobRunning && userSetting.recentFile.length > 0 && (adminLogin.users[0] || adminLogin.users[1])
                    // Long paths are shortened in the middle.
                    width: 420
                    Instantiator {
                        model: userSetting.recentFile
                        delegate: MenuItem {
                            id: id_recentItem
                            text: (index + 1) + " | " + modelData
                            contentItem: Text {
                                leftPadding: id_recentItem.leftPadding
                                text: id_recentItem.text
                                font: id_recentItem.font
                                elide: Text.ElideMiddle
                                verticalAlignment: Text.AlignVCenter
                            }
                            // Later, as the entries that ask: a missing file is told in a box.
                            onTriggered: Qt.callLater(markAction.newOpenFile, false, modelData)
                        }
                        onObjectAdded: id_recent.insertItem(index, object)
                        onObjectRemoved: id_recent.removeItem(object)
                    }
                }
                Entry { objectName: "exit"; text: qsTr("退出"); asks: true; run: function() { Qt.quit() } }
            }
            KMenu {
                objectName: "editMenu"
                title: qsTr(" 编辑 ")
                Entry { objectName: "undo"; text: qsTr("撤销"); run: function() { actionDispatch.undo(); edited() } }
                Entry { objectName: "redo"; text: qsTr("恢复"); run: function() { actionDispatch.redo(); edited() } }
                Entry { objectName: "mergePolyline"; text: qsTr("合并多段线"); run: function() { actionDispatch.mergePolyline(); edited() } }
                Entry { objectName: "splitPolyline"; text: qsTr("拆散多段线"); run: function() { actionDispatch.splitPolyline(); edited() } }
                Entry { objectName: "groupSelected"; text: qsTr("群组"); run: function() { actionDispatch.groupSelected(); edited() } }
                Entry { objectName: "hatchMenu"; text: qsTr("填充"); run: function() { openDialog(id_drawHatchDialog) } }
            }
            KMenu {
                objectName: "drawMenu"
                title: qsTr(" 绘制 ")
                Entry { objectName: "drawCircle"; text: qsTr("圆"); run: function() { startDraw("drawCircle", qsTr("画圆：请指定圆心，右键可以更多设置")) } }
                Entry { objectName: "drawLine"; text: qsTr("直线"); run: function() { startDraw("drawLine", qsTr("画直线：请指定起点")) } }
                Entry { objectName: "drawRect"; text: qsTr("矩形"); run: function() { startDraw("drawRect", qsTr("画矩形：请指定起点")) } }
                Entry { objectName: "drawRunway"; text: qsTr("跑道"); run: function() { startDraw("drawRunway", qsTr("画跑道：请指定起点")) } }
                Entry { objectName: "drawArc"; text: qsTr("圆弧"); run: function() { startDraw("drawArc", qsTr("画圆弧：请指定圆心，右键可以更多设置")) } }
                Entry { objectName: "drawPolyline"; text: qsTr("多段线"); run: function() { startDraw("drawPolyline", qsTr("画多段线：请指定起点，右键可以更多设置")) } }
                Entry { objectName: "drawEllipse"; text: qsTr("椭圆"); run: function() { startDraw("drawEllipse", qsTr("画椭圆：请指定中心，右键可以更多设置")) } }
                Entry { objectName: "drawPoint"; text: qsTr("点"); run: function() { startDraw("drawPoint", qsTr("画点：请指定点")) } }
                Entry { objectName: "measure"; text: qsTr("测量"); run: function() { startDraw("measure", qsTr("测量：请指定起点")) } }
                Entry { objectName: "drawText"; text: qsTr("文字"); run: function() { placeText(id_drawTextDialog) } }
                Entry { objectName: "drawCode"; text: qsTr("条码"); run: function() { placeText(id_drawCodeDialog) } }
                Entry { objectName: "roundedRect"; text: qsTr("圆角矩形"); run: function() { openDialog(id_RadiouRectangle) } }
                Entry { objectName: "drawBitmap"; text: qsTr("位图"); asks: true; run: function() { actionDispatch.importImage() } }
            }
            KMenu {
                objectName: "modifyMenu"
                title: qsTr(" 修改 ")
                Entry { objectName: "arrayMenu"; text: qsTr("阵列"); run: function() { openDialog(id_regularArray) } }
                Entry { objectName: "translateMenu"; text: qsTr("平移"); run: function() { openDialog(id_translateDialog) } }
                Entry { objectName: "scaleMenu"; text: qsTr("缩放"); run: function() { openDialog(id_scaleDialog) } }
                Entry { objectName: "rotateMenu"; text: qsTr("旋转"); run: function() { openDialog(id_rotationDialog) } }
                Entry { objectName: "mirrorMenu"; text: qsTr("镜像"); run: function() { openDialog(id_mirrorDialog) } }
                Entry { objectName: "shearMenu"; text: qsTr("倾斜"); run: function() { openDialog(id_shearDialog) } }
                Entry { objectName: "optimSettings"; text: qsTr("优化设置"); run: function() { openDialog(id_OptimSettingDialog) } }
                KMenu {
                    objectName: "alignMenu"
                    title: qsTr("对齐")
                    Entry { objectName: "alignToLeft"; text: qsTr("左边对齐"); run: function() { actionDispatch.alignToLeft(); edited() } }
                    Entry { objectName: "alignToRight"; text: qsTr("右边对齐"); run: function() { actionDispatch.alignToRight(); edited() } }
                    Entry { objectName: "alignToVertical"; text: qsTr("垂直中线对齐"); run: function() { actionDispatch.alignToVertical(); edited() } }
                    Entry { objectName: "alignToTop"; text: qsTr("顶边对齐"); run: function() { actionDispatch.alignToTop(); edited() } }
                    Entry { objectName: "alignToBottom"; text: qsTr("底边对齐"); run: function() { actionDispatch.alignToBottom(); edited() } }
                    Entry { objectName: "alignToHorizontal"; text: qsTr("水平中线对齐"); run: function() { actionDispatch.alignToHorizontal(); edited() } }
                }
                // Cutting-path decorations and directions of the selection, from the user settings.
                KMenu {
                    objectName: "decorationMenu"
                    title: qsTr("路径工艺")
                    enabled: drawingView.selectedCount > 0
                    Entry { objectName: "leadAdd"; text: qsTr("添加引线"); run: function() { actionDispatch.leadSelected(true); edited() } }
                    Entry { objectName: "leadClear"; text: qsTr("清除引线"); run: function() { actionDispatch.leadSelected(false); edited() } }
                    Entry { objectName: "microJointAdd"; text: qsTr("添加微连"); run: function() { actionDispatch.microJointSelected(true); edited() } }
                    Entry { objectName: "microJointClear"; text: qsTr("清除微连"); run: function() { actionDispatch.microJointSelected(false); edited() } }
                    Entry { objectName: "ringCutAdd"; text: qsTr("添加环切"); run: function() { actionDispatch.ringCutSelected(true); edited() } }
                    Entry { objectName: "ringCutClear"; text: qsTr("清除环切"); run: function() { actionDispatch.ringCutSelected(false); edited() } }
                    Entry { objectName: "compensateAdd"; text: qsTr("添加补偿"); run: function() { actionDispatch.compensateSelected(true); edited() } }
                    Entry { objectName: "compensateClear"; text: qsTr("清除补偿"); run: function() { actionDispatch.compensateSelected(false); edited() } }
                    Entry { objectName: "overCutAdd"; text: qsTr("添加过切"); run: function() { actionDispatch.overCutSelected(false, true); edited() } }
                    Entry { objectName: "gapAdd"; text: qsTr("添加缺口"); run: function() { actionDispatch.overCutSelected(true, true); edited() } }
                    Entry { objectName: "overCutClear"; text: qsTr("清除过切/缺口"); run: function() { actionDispatch.overCutSelected(false, false); edited() } }
                    MenuSeparator {}
                    Entry { objectName: "reverseDirection"; text: qsTr("反向"); run: function() { actionDispatch.reverseSelected(); edited() } }
                    Entry { objectName: "clockwise"; text: qsTr("顺时针"); run: function() { actionDispatch.cwSelected(); edited() } }
                    Entry { objectName: "counterClockwise"; text: qsTr("逆时针"); run: function() { actionDispatch.ccwSelected(); edited() } }
                    Entry { objectName: "markNegative"; text: qsTr("设为阴切"); run: function() { actionDispatch.nagativeSelected(); edited() } }
                    Entry { objectName: "markPositive"; text: qsTr("设为阳切"); run: function() { actionDispatch.positiveSelected(); edited() } }
                    Entry { objectName: "identifyNegative"; text: qsTr("自动识别阴阳"); run: function() { actionDispatch.identityNegative(); edited() } }
                    MenuSeparator {}
                    Entry { objectName: "markerSet"; text: qsTr("设为Mark点"); run: function() { actionDispatch.setMarker(true); edited() } }
                    Entry { objectName: "markerClear"; text: qsTr("取消Mark点"); run: function() { actionDispatch.setMarker(false); edited() } }
                    Entry { objectName: "convertToPoint"; text: qsTr("转为点"); run: function() { actionDispatch.convert2PointSelected(); edited() } }
                }
                // Commands that work at points picked on the canvas, and those over the whole drawing.
                KMenu {
                    objectName: "pickMenu"
                    title: qsTr("手动工艺")
                    Entry { objectName: "pickStartPoint"; text: qsTr("设置起点"); run: function() { startPick("setStartPoint", qsTr("设置起点：请点选闭合轮廓上的点，右键结束")) } }
                    Entry { objectName: "pickStartLead"; text: qsTr("设置起点和引线"); run: function() { startPick("setStartPointLead", qsTr("设置起点和引线：请指定引线起点，右键结束")) } }
                    Entry { objectName: "pickMicroJoint"; text: qsTr("手动微连"); run: function() { startPick("manualMicojoint", qsTr("手动微连：请点选轮廓上的点，右键结束")) } }
                    Entry { objectName: "pickReleaseAngle"; text: qsTr("释放角"); run: function() { startPick("setReleaseAngle", qsTr("释放角：请点选多段线的拐角，右键结束")) } }
                    Entry { objectName: "pickReverseAngle"; text: qsTr("反向角"); run: function() { startPick("setReverseAngle", qsTr("反向角：请点选多段线的拐角，右键结束")) } }
                    MenuSeparator {}
                    Entry { objectName: "manualOrder"; text: qsTr("手动排序"); run: function() { if (actionDispatch.currentOperation !== "select") actionDispatch.reset(); actionDispatch.setAllEntityUnManualSort(true) } }
                    Entry { objectName: "manualOrderEnd"; text: qsTr("结束手动排序"); run: function() { endManualOrder(); edited() } }
                    Entry { objectName: "cutBefore"; text: qsTr("设置已加工..."); run: function() { openDialog(id_cutBeforeDialog) } }
                    MenuSeparator {}
                    // Later: the check asks in boxes of its own, and the menu closes first.
                    Entry { objectName: "checkLeads"; text: qsTr("引线检查"); run: function() { Qt.callLater(actionDispatch.checkLeadwire) } }
                    Entry { objectName: "autoOptim"; text: qsTr("一键优化"); run: function() { actionDispatch.autoOptim(false); edited() } }
                    Entry { objectName: "autoOptimCentre"; text: qsTr("一键优化并居中"); run: function() { actionDispatch.autoOptim(true); edited() } }
                }
                KMenu {
                    objectName: "sortMenu"
                    title: qsTr("排序")
                    enabled: drawingView.selectedCount > 0
                    Entry { objectName: "sortLeftToRight"; text: qsTr("从左到右"); run: function() { actionDispatch.sortLeftToRight(); edited() } }
                    Entry { objectName: "sortRightToLeft"; text: qsTr("从右到左"); run: function() { actionDispatch.sortRightToLeft(); edited() } }
                    Entry { objectName: "sortSmallToBig"; text: qsTr("从小到大"); run: function() { actionDispatch.sortSmallToBig(); edited() } }
                    Entry { objectName: "sortTopToBottom"; text: qsTr("从上到下"); run: function() { actionDispatch.sortTopToBottom(); edited() } }
                    Entry { objectName: "sortBottomToTop"; text: qsTr("从下到上"); run: function() { actionDispatch.sortBottomToTop(); edited() } }
                    Entry { objectName: "sortBigToSmall"; text: qsTr("从大到小"); run: function() { actionDispatch.sortBigToSmall(); edited() } }
                    Entry { objectName: "sortInToOut"; text: qsTr("从内到外"); run: function() { actionDispatch.sortInToOut(); edited() } }
                    Entry { objectName: "sortOutToIn"; text: qsTr("从外到内"); run: function() { actionDispatch.sortOutToIn(); edited() } }
                    Entry { objectName: "sortNearest"; text: qsTr("局部最近"); run: function() { actionDispatch.sortNearest(); edited() } }
                }
            }
            KMenu {
                objectName: "caliMenu"
                title: qsTr(" 校正 ")
                Entry { objectName: "galvoCali"; text: qsTr("振镜校正..."); run: function() { openDialog(id_galvoCali2Dialog) } }
                Entry { objectName: "autoGalvoCali"; text: qsTr("自动振镜校正"); run: function() { openDialog(id_AutoGalvoCaliDialog) } }
            }
            KMenu {
                objectName: "deviceMenu"
                title: qsTr(" 设备设置 ")
                Entry { objectName: "camera"; text: qsTr("相机"); run: function() { openDialog(id_cameraDialog) } }
                Entry { objectName: "laserParameters"; text: qsTr("激光参数"); run: function() { openDialog(id_markConfigDialog) } }
                Entry { objectName: "motorSettings"; text: qsTr("电机设置"); run: function() { openDialog(id_MotorParaSettings) } }
                Entry { objectName: "cardSettings"; text: qsTr("多卡设置"); run: function() { openDialog(id_cardConfig) } }
                Entry { objectName: "cutRange"; text: qsTr("切割范围"); run: function() { openDialog(id_cutRangeDialog) } }
            }
            KMenu {
                objectName: "processMenu"
                title: qsTr(" 工艺 ")
                Entry { objectName: "drillParameters"; text: qsTr("钻孔参数设置"); run: root.openDrillParameters }
                Entry { objectName: "arrayProcessing"; text: qsTr("阵列加工"); run: function() { openDialog(id_ArrayProcessingDialog) } }
                Entry { objectName: "originSetting"; text: qsTr("原点设定"); run: function() { openDialog(id_MachineSetting) } }
                Entry { objectName: "offsetSetting"; text: qsTr("偏位设定"); run: function() { openDialog(id_PDeviationSetting) } }
                Entry { objectName: "galvoSplitBlock"; text: qsTr("振镜分块"); run: function() { openDialog(id_galvoSplitBlock) } }
                Entry { objectName: "flyCutParameters"; text: qsTr("飞行参数"); run: function() { openDialog(id_flyCutPara) } }
                // The curves are the administrator's to edit.
                Entry {
                    objectName: "curveEditor"
                    text: qsTr("速度-功率/频率曲线")
                    enabled: adminLogin.users[0] === true
                    run: function() { openDialog(id_EditCCurseCharDialog) }
                }
            }
            KMenu {
                objectName: "lineMenu"
                title: qsTr(" 产线 ")
                Entry { objectName: "lineStations"; text: qsTr("平台参数"); run: function() { openDialog(id_feedingDialog) } }
                Entry { objectName: "lineDevices"; text: qsTr("读码器设置"); run: function() { openDialog(id_PLCConnectDialog) } }
                Entry { objectName: "lineMes"; text: qsTr("信息系统"); run: function() { openDialog(id_MEROMESSystem) } }
            }
            KMenu {
                objectName: "helpMenu"
                title: qsTr(" 帮助 ")
                KMenu {
                    objectName: "languageMenu"
                    title: qsTr("语言")
                    Language { objectName: "language0"; index: 0; text: qsTr("简体中文") }
                    Language { objectName: "language1"; index: 1; text: qsTr("English") }
                    Language { objectName: "language2"; index: 2; text: qsTr("繁體中文") }
                }
                Entry { objectName: "userRights"; text: qsTr("权限管理"); run: function() { openDialog(id_adminDialog) } }
                Entry { objectName: "logTable"; text: qsTr("日志"); run: function() { openDialog(id_logTableDialog) } }
                Entry { objectName: "windowColour"; text: qsTr("窗口颜色"); asks: true; run: function() { styleWindow.openColorDialog() } }
                Entry { objectName: "about"; text: qsTr("关于"); run: function() { openDialog(id_aboutDialog) } }
            }
        }
    }

    // Both rows scroll sideways when the window is narrower than they are.
    Flickable {
        objectName: "toolStrip"
        y: 36
        width: root.bannersShown ? id_banners.x - 4 : parent.width
        height: 76
        contentWidth: Math.max(id_row1.width, id_row2.width)
        contentHeight: height
        clip: true
        interactive: contentWidth > width

        Row {
            id: id_row1
            spacing: 2
            Tool { objectName: "toolNew"; iconName: "document-new"; tip: qsTr("新建"); run: function() { markAction.newFile() } }
            Tool { objectName: "toolOpen"; iconName: "document-open"; tip: qsTr("打开"); run: function() { markAction.newOpenFile(false) } }
            Tool { objectName: "toolSaveAs"; iconName: "document-save-as"; tip: qsTr("另存为..."); run: root.saveAs }
            // Cut, copy and paste stay reachable through the keys and the canvas menu.
            Tool { objectName: "toolCut"; iconName: "edit-cut"; tip: qsTr("剪切"); enabled: false; run: function() { editingView.cutEntity() } }
            Tool { objectName: "toolCopy"; iconName: "edit-copy"; tip: qsTr("复制"); enabled: false; run: function() { editingView.copyEntity() } }
            Tool {
                objectName: "toolPaste"
                iconName: "edit-paste"
                tip: qsTr("粘贴")
                enabled: false
                run: function() { editingView.pasteEntity(systemParameter.pasteOffsetX, systemParameter.pasteOffsetY) }
            }
            Tool { objectName: "toolUndo"; iconName: "edit-undo"; tip: qsTr("撤销"); run: function() { actionDispatch.undo(); edited() } }
            Tool { objectName: "toolRedo"; iconName: "edit-redo"; tip: qsTr("恢复"); run: function() { actionDispatch.redo(); edited() } }
            Tool { objectName: "toolMerge"; iconName: "node-join"; tip: qsTr("合并多段线"); run: function() { actionDispatch.mergePolyline(); edited() } }
            Tool { objectName: "toolSplit"; iconName: "node-break"; tip: qsTr("拆散多段线"); run: function() { actionDispatch.splitPolyline(); edited() } }
            Tool { objectName: "toolGroup"; iconName: "object-group"; tip: qsTr("群组"); run: function() { actionDispatch.groupSelected(); edited() } }
            Tool { objectName: "toolBreakup"; iconName: "object-ungroup"; tip: qsTr("分离群组"); run: function() { actionDispatch.breakupSelected(); edited() } }
            Tool { objectName: "toolSpare1"; enabled: false }
            Tool { objectName: "toolSpare2"; enabled: false }
            Tool {
                objectName: "toolHatch"
                iconName: "format-fill-color"
                tip: qsTr("填充")
                enabled: markAction.selectModel !== 9 && markAction.hatchAllow
                run: function() { openDialog(id_drawHatchDialog) }
            }
            Tool { objectName: "tool3D"; tip: "3D"; enabled: false }
            Tool { objectName: "toolWindowZoom"; iconName: "zoom-select"; tip: qsTr("窗口缩放") }
            Tool {
                objectName: "toolPan"
                iconName: "transform-browse"
                tip: qsTr("平移")
                run: function() {
                    actionDispatch.reset()
                    drawingView.notifyDrawInfo(qsTr("平移：请按住左键进行平移窗口,右键取消"))
                    actionDispatch.currentOperation = "moveWindow"
                }
            }
            Tool { objectName: "toolZoomIn"; iconName: "zoom-in"; tip: qsTr("放大"); run: function() { drawingView.zoomIn(Qt.point(0, 0)) } }
            Tool { objectName: "toolZoomOut"; iconName: "zoom-out"; tip: qsTr("缩小"); run: function() { drawingView.zoomOut(Qt.point(0, 0)) } }
            Tool { objectName: "toolFitAll"; iconName: "zoom-fit-best"; tip: qsTr("全部观察"); run: function() { drawingView.fitAll() } }
            Tool { objectName: "toolFitSelected"; iconName: "zoom-fit-selection"; tip: qsTr("选取观察"); run: function() { drawingView.fitSelected() } }
            Tool { objectName: "toolFitCutRange"; iconName: "zoom-fit-page"; tip: qsTr("工作区域观察"); run: function() { drawingView.fitCutRange() } }
        }

        Row {
            id: id_row2
            y: 38
            spacing: 2
            Tool { objectName: "toolSelectAll"; iconName: "edit-select-all"; tip: qsTr("选取全部对象"); run: function() { actionDispatch.selectAll() } }
            Tool { objectName: "toolSelectInverted"; iconName: "edit-select-invert"; tip: qsTr("反选"); run: function() { actionDispatch.selectInverted() } }
            Tool { objectName: "toolErase"; iconName: "edit-delete"; tip: qsTr("删除所选对象"); run: function() { actionDispatch.eraseSelected(); edited() } }
            Tool { objectName: "toolSpare3"; enabled: false }
            Tool { objectName: "toolSpare4"; enabled: false }
            Tool { objectName: "toolToOrigin"; iconName: "go-home"; tip: qsTr("放置到原点"); run: function() { placeSelection(true, true) } }
            Tool { objectName: "toolToXAxis"; iconName: "align-horizontal-center"; tip: qsTr("放置到X轴"); run: function() { placeSelection(true, false) } }
            Tool { objectName: "toolToYAxis"; iconName: "align-vertical-center"; tip: qsTr("放置到Y轴"); run: function() { placeSelection(false, true) } }
            Tool {
                objectName: "toolMirrorX"
                iconName: "object-flip-horizontal"
                tip: qsTr("X镜像")
                run: function() { actionDispatch.mirrorSelected(selectionCentre(), 0); edited() }
            }
            Tool {
                objectName: "toolMirrorY"
                iconName: "object-flip-vertical"
                tip: qsTr("Y镜像")
                run: function() { actionDispatch.mirrorSelected(selectionCentre(), 1); edited() }
            }
            Tool { objectName: "toolArray"; iconName: "grid-rectangular"; tip: qsTr("阵列"); run: function() { openDialog(id_regularArray) } }
            Button { objectName: "toolProcess"; height: 30; text: qsTr("工艺"); onClicked: root.openDrillParameters() }
            Button { objectName: "toolOffset"; height: 30; text: qsTr("偏位"); onClicked: openDialog(id_PDeviationSetting) }
            Button { objectName: "toolOrigin"; height: 30; text: qsTr("原点"); onClicked: openDialog(id_MachineSetting) }
        }
    }

    Row {
        id: id_banners
        objectName: "banners"
        anchors.right: parent.right
        anchors.rightMargin: 4
        y: 36
        spacing: 4
        visible: root.bannersShown

        Rectangle {
            objectName: "emergencyBanner"
            visible: root.emergencyStop
            width: id_stopText.implicitWidth + 24
            height: 60
            radius: 8
            color: "red"
            Text {
                id: id_stopText
                anchors.centerIn: parent
                text: qsTr("急停")
                color: "yellow"
                font.pixelSize: 24
                font.bold: true
            }
        }
        Rectangle {
            id: id_warning
            objectName: "warningBanner"
            visible: root.hasWarning
            // The summary is at most 23 characters: room for all of them on one line.
            width: Math.min(id_warningText.implicitWidth + 16, 300)
            height: 60
            color: "red"
            Text {
                id: id_warningText
                objectName: "warningText"
                anchors.fill: parent
                anchors.margins: 8
                text: userCardManager.deviceWarningString
                color: "white"
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
}
