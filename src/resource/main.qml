import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import "src/resource"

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

    onVisibilityChanged: isMax = (visibility === Window.Maximized)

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

        Text {
            objectName: "caption"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 8
            text: actionDispatch.currentfileName
        }
    }

    // Each dialog exists once, hidden, and is opened through its loader's id.
    Loader { objectName: "connectorLoader"; source: "qrc:/src/resource/Connector.qml" }
    Loader { id: id_EditCCurseCharDialog; objectName: "id_EditCCurseCharDialog"; source: "qrc:/src/resource/EditCurseChart.qml" }
    Loader { id: id_cardConfig; objectName: "id_cardConfig"; source: "qrc:/src/resource/CardConfigDialog.qml" }
    Loader { id: id_PowerFreqDialog; objectName: "id_PowerFreqDialog"; source: "qrc:/src/resource/PowerFreqDialog.qml" }
    Loader { id: id_JOGMotion; objectName: "id_JOGMotion"; source: "qrc:/src/resource/JOGMotionDialog.qml" }
    Loader { id: id_galvoSplitBlock; objectName: "id_galvoSplitBlock"; source: "qrc:/src/resource/GalvoSplitBlock.qml" }
    Loader { id: id_WorkParamSettings; objectName: "id_WorkParamSettings"; source: "qrc:/src/resource/WorkParamSetting.qml" }
    Loader { id: id_cameraDialog; objectName: "id_cameraDialog"; source: "qrc:/src/resource/VisionViewDialog.qml" }
    Loader { id: id_LargeFaceCutParamSettings; objectName: "id_LargeFaceCutParamSettings"; source: "qrc:/src/resource/LargeFaceCutParamSettings.qml" }
    Loader { id: id_MotorParaSettings; objectName: "id_MotorParaSettings"; source: "qrc:/src/resource/MotorParaSettings.qml" }
    Loader { id: id_RadiouRectangle; objectName: "id_RadiouRectangle"; source: "qrc:/src/resource/RadiouRectangle.qml" }
    Loader { id: id_regularArray; objectName: "id_regularArray"; source: "qrc:/src/resource/EditRegularArray.qml" }
    Loader { id: id_scaleDialog; objectName: "id_scaleDialog"; source: "qrc:/src/resource/EditScaleDialog.qml" }
    Loader { id: id_rotationDialog; objectName: "id_rotationDialog"; source: "qrc:/src/resource/EditRotationDialog.qml" }
    Loader { id: id_translateDialog; objectName: "id_translateDialog"; source: "qrc:/src/resource/EditTranslateDialog.qml" }
    Loader { id: id_mirrorDialog; objectName: "id_mirrorDialog"; source: "qrc:/src/resource/EditMirrorDialog.qml" }
    Loader { id: id_shearDialog; objectName: "id_shearDialog"; source: "qrc:/src/resource/EditShearDialog.qml" }
    Loader { id: id_dockedDialog; objectName: "id_dockedDialog"; source: "qrc:/src/resource/CraftDockedDialog.qml" }
    Loader { id: id_statusIODialog; objectName: "id_statusIODialog"; source: "qrc:/src/resource/StatusIODialog.qml" }
    Loader { id: id_statusIOCard1Dialog; objectName: "id_statusIOCard1Dialog"; source: "qrc:/src/resource/StatusIOCard1Dialog.qml" }
    Loader { id: id_statusIOCardSet; objectName: "id_statusIOCardSet"; source: "qrc:/src/resource/StatusIOCardSetDialog.qml" }
    Loader { id: id_cutRangeDialog; objectName: "id_cutRangeDialog"; source: "qrc:/src/resource/CutRangeDialog.qml" }
    Loader { id: id_aboutDialog; objectName: "id_aboutDialog"; source: "qrc:/src/resource/AboutDialog.qml" }
    Loader { id: id_galvoCaliDialog; objectName: "id_galvoCaliDialog"; source: "qrc:/src/resource/GalvoCaliDialog.qml" }
    Loader { id: id_galvoCali2Dialog; objectName: "id_galvoCali2Dialog"; source: "qrc:/src/resource/GalvoCali2Dialog.qml" }
    Loader { id: id_drawTextDialog; objectName: "id_drawTextDialog"; source: "qrc:/src/resource/DrawTextDialog.qml" }
    Loader { id: id_drawCodeDialog; objectName: "id_drawCodeDialog"; source: "qrc:/src/resource/DrawCodeDialog.qml" }
    Loader { id: id_drawHatchDialog; objectName: "id_drawHatchDialog"; source: "qrc:/src/resource/DrawHatchDialog.qml" }
    Loader { id: id_imageSettingDialog; objectName: "id_imageSettingDialog"; source: "qrc:/src/resource/ImageSettingDialog.qml" }
    Loader { id: id_imageSettingDialog2; objectName: "id_imageSettingDialog2"; source: "qrc:/src/resource/ImageSettingDialog2.qml" }
    Loader { id: id_markSettingDialog; objectName: "id_markSettingDialog"; source: "qrc:/src/resource/MarkSettingDialog.qml" }
    Loader { id: id_markConfigDialog; objectName: "id_markConfigDialog"; source: "qrc:/src/resource/MarkConfigDialog.qml" }
    Loader { id: id_markingDialog; objectName: "id_markingDialog"; source: "qrc:/src/resource/MarkingDialog.qml" }
    Loader { id: id_DatumSettingDialog; objectName: "id_DatumSettingDialog"; source: "qrc:/src/resource/DatumSettingDialog.qml" }
    Loader { id: id_ParameterLibraryDialog; objectName: "id_ParameterLibraryDialog"; source: "qrc:/src/resource/ParameterLibraryDialog.qml" }
    Loader { id: id_OptimSettingDialog; objectName: "id_OptimSettingDialog"; source: "qrc:/src/resource/OptimSettingDialog.qml" }
    Loader { id: id_SystemParameterDialog; objectName: "id_SystemParameterDialog"; source: "qrc:/src/resource/SystemParameterDialog.qml" }
    Loader { id: id_PowerMappingDialog; objectName: "id_PowerMappingDialog"; source: "qrc:/src/resource/PowerMappingDialog.qml" }
    Loader { id: id_ZeroingDialog; objectName: "id_ZeroingDialog"; source: "qrc:/src/resource/ZeroingDialog.qml" }
    Loader { id: id_AutoGalvoCaliDialog; objectName: "id_AutoGalvoCaliDialog"; source: "qrc:/src/resource/AutoGalvoCaliDialog.qml" }
    Loader { id: id_ZCaliDialog; objectName: "id_ZCaliDialog"; source: "qrc:/src/resource/ZCalibrationDialog.qml" }
    Loader { id: id_adminDialog; objectName: "id_adminDialog"; source: "qrc:/src/resource/AdminDoalog.qml" }
    Loader { id: id_flyCutPara; objectName: "id_flyCutPara"; source: "qrc:/src/resource/FlyCutParaDialog.qml" }
    Loader { id: id_fly2DCut; objectName: "id_fly2DCut"; source: "qrc:/src/resource/Fly2DCutDialog.qml" }
    Loader { id: id_drillProcessParameter; objectName: "id_drillProcessParameter"; source: "qrc:/src/resource/DrillParameter.qml" }
    Loader { id: id_moreCardWindow; objectName: "id_moreCardWindow"; source: "qrc:/src/resource/MoreCardWindow.qml" }
    Loader { id: id_jOGMotionMultiDialog; objectName: "id_jOGMotionMultiDialog"; source: "qrc:/src/resource/JOGMotionMultiDialog.qml" }
    Loader { id: id_PLCConnectDialog; objectName: "id_PLCConnectDialog"; source: "qrc:/src/resource/PLCConnectDialog.qml" }
    Loader { id: id_feedingDialog; objectName: "id_feedingDialog"; source: "qrc:/src/resource/feedingDialog.qml" }
    Loader { id: id_seekErrorDialog; objectName: "id_seekErrorDialog"; source: "qrc:/src/resource/SeekErrorDialog.qml" }
    Loader { id: id_MEROMESSystem; objectName: "id_MEROMESSystem"; source: "qrc:/src/resource/MEROMESSystemDialog.qml" }
    Loader { id: id_PDeviationSetting; objectName: "id_PDeviationSetting"; source: "qrc:/src/resource/DeviationSetting.qml" }
    Loader { id: id_MachineSetting; objectName: "id_MachineSetting"; source: "qrc:/src/resource/MachineSettingDialog.qml" }
    Loader { id: id_MultipleProcessing; objectName: "id_MultipleProcessing"; source: "qrc:/src/resource/MultipleProcessingDialog.qml" }
    Loader { id: id_locatorAttributeDialog; objectName: "id_locatorAttributeDialog"; source: "qrc:/src/resource/LocatorAttributeDialog.qml" }
    Loader { id: id_ArrayProcessingDialog; objectName: "id_ArrayProcessingDialog"; source: "qrc:/src/resource/ArrayProcessingDialog.qml" }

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
