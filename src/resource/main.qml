import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import "src/resource"
import "src/resource/DialogAccess.js" as Dialogs

// The workstation's main window: panes, every dialog loaded once and hidden, global shortcuts.
ApplicationWindow {
    id: id_mainWindow

    objectName: "mainWindow"
    width: 960
    height: 720
    minimumWidth: 640
    minimumHeight: 480
    // The open drawing's name (empty until one is open).
    title: actionDispatch.currentfileName
    color: styleWindow.strWindowStyleColor1

    property bool isMax: false

    function round(d) {
        return Math.round(d * 1000) / 1000
    }

    // The menu entry "钻孔参数设置": the drilling table in drilling mode two, the process steps in mode one.
    function openDrillSettings() {
        var dialog = Dialogs.dialogOf(galvoDrillMode.mode() === 1 ? id_drillProcessParameter : id_MultipleProcessing)
        if (dialog)
            dialog.visible = true
    }

    // The dialog loaders of the window (its children that name a dialog file).
    function dialogLoaders() {
        var out = []
        var c = id_mainWindow.contentItem.children
        for (var i = 0; i < c.length; ++i) {
            if (c[i].file !== undefined)
                out.push(c[i])
        }
        return out
    }

    // True once every dialog exists (those still loading in the background are not there yet).
    function allDialogsLoaded() {
        return dialogLoaders().every(function(l) { return l.status === Loader.Ready })
    }

    // Finishes every background load at once, for callers that walk all dialogs.
    function loadAllDialogs() {
        dialogLoaders().forEach(Dialogs.dialogOf)
    }

    onVisibilityChanged: isMax = (visibility === Window.Maximized)
    // Closing the window ends the program: a changed drawing is offered for saving first.
    // The frame's close button takes the exit entry's way: a running job is asked about and
    // stopped, a changed drawing offered for saving.
    onClosing: {
        close.accepted = false
        Qt.quit()
    }

    Component.onCompleted: {
        id_statusBarLoader.source = "qrc:/src/resource/MainStatusBar.qml"
        id_leftLoader.source = "qrc:/src/resource/MainLeft.qml"
        id_rightLoader.source = "qrc:/src/resource/MainRight.qml"
        id_bottomLoader.source = "qrc:/src/resource/MainBottom.qml"
        id_viewLoader.source = "qrc:/src/resource/MainView.qml"
        id_mainWindow.showMaximized()
        id_openAnim.start()
    }

    Item {
        id: id_content

        objectName: "mainContent"
        anchors.fill: parent
        scale: 0
        opacity: 0

        ParallelAnimation {
            id: id_openAnim
            NumberAnimation { target: id_content; property: "scale"; from: 0; to: 1; duration: 500 }
            NumberAnimation { target: id_content; property: "opacity"; from: 0; to: 1; duration: 500 }
        }

        Loader {
            id: id_top
            objectName: "topLoader"
            width: parent.width
            height: 112
            source: "qrc:/src/resource/MainTop.qml"
        }

        Loader {
            id: id_leftLoader
            objectName: "leftLoader"
            anchors.top: id_top.bottom
            anchors.bottom: id_statusBarLoader.top
            anchors.left: parent.left
            width: 250
        }

        // Drawing view above the bottom panel.
        SplitView {
            objectName: "centreSplit"
            anchors.top: id_top.bottom
            anchors.bottom: id_statusBarLoader.top
            anchors.left: id_leftLoader.right
            anchors.right: id_rightLoader.left
            orientation: Qt.Vertical

            Loader {
                id: id_viewLoader
                objectName: "viewLoader"
                SplitView.preferredHeight: id_leftLoader.height - 150
            }
            Loader {
                id: id_bottomLoader
                objectName: "bottomLoader"
                SplitView.fillHeight: true
            }
        }

        Loader {
            id: id_rightLoader
            objectName: "rightLoader"
            anchors.top: id_top.bottom
            anchors.bottom: id_statusBarLoader.top
            anchors.right: parent.right
            width: 335
        }

        Loader {
            id: id_statusBarLoader
            objectName: "statusBarLoader"
            anchors.bottom: parent.bottom
            width: parent.width
            height: 30
        }
    }

    // Each dialog exists once, hidden, and is opened through its loader's id. One line per
    // dialog below: the loader's id, the same name as its objectName (tests find it by that),
    // and the file; a new dialog adds its line.
    // Most dialogs load in the background, between the frames after the first one, so that the
    // window and the login window draw first; whatever reaches a dialog goes through
    // DialogAccess.js, which finishes a load still under way. `withWindow` loads a dialog with
    // the window itself: the login window that start-up opens, and the dialogs that the cards,
    // the PLC or the hub open or feed by signal (a signal before the load would be lost), and
    // those whose grids place repeated rows by number (a row made in the background meets the
    // grid before its number is set, and the grid warns of a taken cell).
    component DialogLoader: Loader {
        property string file
        property bool withWindow: false
        asynchronous: !withWindow
        source: "qrc:/src/resource/" + file
    }

    DialogLoader { objectName: "connectorLoader"; file: "Connector.qml"; withWindow: true }
    DialogLoader { id: id_EditCCurseCharDialog; objectName: "id_EditCCurseCharDialog"; file: "EditCurseChart.qml" }
    DialogLoader { id: id_cardConfig; objectName: "id_cardConfig"; file: "CardConfigDialog.qml"; withWindow: true }
    DialogLoader { id: id_PowerFreqDialog; objectName: "id_PowerFreqDialog"; file: "PowerFreqDialog.qml" }
    DialogLoader { id: id_JOGMotion; objectName: "id_JOGMotion"; file: "JOGMotionDialog.qml" }
    DialogLoader { id: id_galvoSplitBlock; objectName: "id_galvoSplitBlock"; file: "GalvoSplitBlock.qml" }
    DialogLoader { id: id_WorkParamSettings; objectName: "id_WorkParamSettings"; file: "WorkParamSetting.qml" }
    DialogLoader { id: id_cameraDialog; objectName: "id_cameraDialog"; file: "VisionViewDialog.qml" }
    DialogLoader { id: id_LargeFaceCutParamSettings; objectName: "id_LargeFaceCutParamSettings"; file: "LargeFaceCutParamSettings.qml" }
    DialogLoader { id: id_MotorParaSettings; objectName: "id_MotorParaSettings"; file: "MotorParaSettings.qml" }
    DialogLoader { id: id_RadiouRectangle; objectName: "id_RadiouRectangle"; file: "RadiouRectangle.qml" }
    DialogLoader { id: id_regularArray; objectName: "id_regularArray"; file: "EditRegularArray.qml" }
    DialogLoader { id: id_scaleDialog; objectName: "id_scaleDialog"; file: "EditScaleDialog.qml" }
    DialogLoader { id: id_rotationDialog; objectName: "id_rotationDialog"; file: "EditRotationDialog.qml" }
    DialogLoader { id: id_translateDialog; objectName: "id_translateDialog"; file: "EditTranslateDialog.qml" }
    DialogLoader { id: id_mirrorDialog; objectName: "id_mirrorDialog"; file: "EditMirrorDialog.qml" }
    DialogLoader { id: id_shearDialog; objectName: "id_shearDialog"; file: "EditShearDialog.qml" }
    DialogLoader { id: id_dockedDialog; objectName: "id_dockedDialog"; file: "CraftDockedDialog.qml" }
    DialogLoader { id: id_statusIODialog; objectName: "id_statusIODialog"; file: "StatusIODialog.qml" }
    DialogLoader { id: id_statusIOCard1Dialog; objectName: "id_statusIOCard1Dialog"; file: "StatusIOCard1Dialog.qml" }
    DialogLoader { id: id_statusIOCardSet; objectName: "id_statusIOCardSet"; file: "StatusIOCardSetDialog.qml" }
    DialogLoader { id: id_cutRangeDialog; objectName: "id_cutRangeDialog"; file: "CutRangeDialog.qml" }
    DialogLoader { id: id_aboutDialog; objectName: "id_aboutDialog"; file: "AboutDialog.qml" }
    DialogLoader { id: id_galvoCaliDialog; objectName: "id_galvoCaliDialog"; file: "GalvoCaliDialog.qml" }
    DialogLoader { id: id_galvoCali2Dialog; objectName: "id_galvoCali2Dialog"; file: "GalvoCali2Dialog.qml" }
    DialogLoader { id: id_drawTextDialog; objectName: "id_drawTextDialog"; file: "DrawTextDialog.qml" }
    DialogLoader { id: id_drawCodeDialog; objectName: "id_drawCodeDialog"; file: "DrawCodeDialog.qml" }
    DialogLoader { id: id_drawHatchDialog; objectName: "id_drawHatchDialog"; file: "DrawHatchDialog.qml" }
    DialogLoader { id: id_imageSettingDialog; objectName: "id_imageSettingDialog"; file: "ImageSettingDialog.qml" }
    DialogLoader { id: id_imageSettingDialog2; objectName: "id_imageSettingDialog2"; file: "ImageSettingDialog2.qml" }
    DialogLoader { id: id_markSettingDialog; objectName: "id_markSettingDialog"; file: "MarkSettingDialog.qml" }
    DialogLoader { id: id_markConfigDialog; objectName: "id_markConfigDialog"; file: "MarkConfigDialog.qml"; withWindow: true }
    DialogLoader { id: id_markingDialog; objectName: "id_markingDialog"; file: "MarkingDialog.qml"; withWindow: true }
    DialogLoader { id: id_DatumSettingDialog; objectName: "id_DatumSettingDialog"; file: "DatumSettingDialog.qml" }
    DialogLoader { id: id_ParameterLibraryDialog; objectName: "id_ParameterLibraryDialog"; file: "ParameterLibraryDialog.qml" }
    DialogLoader { id: id_OptimSettingDialog; objectName: "id_OptimSettingDialog"; file: "OptimSettingDialog.qml" }
    DialogLoader { id: id_SystemParameterDialog; objectName: "id_SystemParameterDialog"; file: "SystemParameterDialog.qml" }
    DialogLoader { id: id_PowerMappingDialog; objectName: "id_PowerMappingDialog"; file: "PowerMappingDialog.qml" }
    DialogLoader { id: id_ZeroingDialog; objectName: "id_ZeroingDialog"; file: "ZeroingDialog.qml"; withWindow: true }
    DialogLoader { id: id_AutoGalvoCaliDialog; objectName: "id_AutoGalvoCaliDialog"; file: "AutoGalvoCaliDialog.qml" }
    DialogLoader { id: id_ZCaliDialog; objectName: "id_ZCaliDialog"; file: "ZCalibrationDialog.qml" }
    DialogLoader { id: id_adminDialog; objectName: "id_adminDialog"; file: "AdminDoalog.qml"; withWindow: true }
    DialogLoader { id: id_flyCutPara; objectName: "id_flyCutPara"; file: "FlyCutParaDialog.qml" }
    DialogLoader { id: id_fly2DCut; objectName: "id_fly2DCut"; file: "Fly2DCutDialog.qml" }
    DialogLoader { id: id_drillProcessParameter; objectName: "id_drillProcessParameter"; file: "DrillParameter.qml" }
    DialogLoader { id: id_moreCardWindow; objectName: "id_moreCardWindow"; file: "MoreCardWindow.qml" }
    DialogLoader { id: id_jOGMotionMultiDialog; objectName: "id_jOGMotionMultiDialog"; file: "JOGMotionMultiDialog.qml"; withWindow: true }
    DialogLoader { id: id_PLCConnectDialog; objectName: "id_PLCConnectDialog"; file: "PLCConnectDialog.qml" }
    DialogLoader { id: id_feedingDialog; objectName: "id_feedingDialog"; file: "feedingDialog.qml" }
    DialogLoader { id: id_seekErrorDialog; objectName: "id_seekErrorDialog"; file: "SeekErrorDialog.qml"; withWindow: true }
    DialogLoader { id: id_MEROMESSystem; objectName: "id_MEROMESSystem"; file: "MEROMESSystemDialog.qml" }
    DialogLoader { id: id_PDeviationSetting; objectName: "id_PDeviationSetting"; file: "DeviationSetting.qml" }
    DialogLoader { id: id_MachineSetting; objectName: "id_MachineSetting"; file: "MachineSettingDialog.qml" }
    DialogLoader { id: id_MultipleProcessing; objectName: "id_MultipleProcessing"; file: "MultipleProcessingDialog.qml" }
    DialogLoader { id: id_locatorAttributeDialog; objectName: "id_locatorAttributeDialog"; file: "LocatorAttributeDialog.qml" }
    DialogLoader { id: id_ArrayProcessingDialog; objectName: "id_ArrayProcessingDialog"; file: "ArrayProcessingDialog.qml" }
    DialogLoader { id: id_cutBeforeDialog; objectName: "id_cutBeforeDialog"; file: "CutBeforeDialog.qml" }
    DialogLoader { id: id_processProgress; objectName: "id_processProgress"; file: "ProcessProgressDialog.qml"; withWindow: true }
    DialogLoader { id: id_logTableDialog; objectName: "id_logTableDialog"; file: "LogTableDialog.qml" }

    Shortcut { objectName: "shortcutSelectAll"; sequences: [StandardKey.SelectAll]; onActivated: actionDispatch.selectAll() }
    Shortcut {
        objectName: "shortcutUndo"
        sequences: [StandardKey.Undo]
        onActivated: {
            actionDispatch.undo()
            markAction.updateList()
        }
    }
    Shortcut {
        objectName: "shortcutRedo"
        sequences: [StandardKey.Redo]
        onActivated: {
            actionDispatch.redo()
            markAction.updateList()
        }
    }
    Shortcut { objectName: "shortcutCancel"; sequences: [StandardKey.Cancel]; onActivated: actionDispatch.reset() }
    Shortcut { objectName: "shortcutDelete"; sequences: [StandardKey.Delete]; onActivated: actionDispatch.eraseSelected() }
    Shortcut { objectName: "shortcutCopy"; sequences: [StandardKey.Copy]; onActivated: editingView.copyEntity() }
    Shortcut {
        objectName: "shortcutPaste"
        sequences: [StandardKey.Paste]
        onActivated: editingView.pasteEntity(systemParameter.pasteOffsetX, systemParameter.pasteOffsetY)
    }
    Shortcut { objectName: "shortcutCut"; sequences: [StandardKey.Cut]; onActivated: editingView.cutEntity() }
    Shortcut { objectName: "shortcutF1"; sequence: "F1"; onActivated: console.info("F1...") }
}
