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
    // The open drawing's name; the display version until a drawing is named.
    title: actionDispatch.currentfileName !== "" ? actionDispatch.currentfileName : actionDispatch.appVer
    color: styleWindow.strWindowStyleColor1

    property bool isMax: false

    function round(d) {
        return Math.round(d * 1000) / 1000
    }

    onVisibilityChanged: isMax = (visibility === Window.Maximized)

    Component.onCompleted: {
        id_statusBarLoader.source = "qrc:/src/resource/MainStatusBar.qml"
        id_rightLoader.source = "qrc:/src/resource/MainRight.qml"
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

        // The top menu and tool bar sits here.
        Item {
            id: id_top
            width: parent.width
            height: 112
        }

        // The left list sits here.
        Item {
            id: id_left
            anchors.top: id_top.bottom
            anchors.bottom: id_statusBarLoader.top
            anchors.left: parent.left
            width: 250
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
    Loader { id: id_PowerFreqDialog; objectName: "id_PowerFreqDialog"; source: "qrc:/src/resource/PowerFreqDialog.qml" }
    Loader { id: id_WorkParamSettings; objectName: "id_WorkParamSettings"; source: "qrc:/src/resource/WorkParamSetting.qml" }
    Loader { id: id_LargeFaceCutParamSettings; objectName: "id_LargeFaceCutParamSettings"; source: "qrc:/src/resource/LargeFaceCutParamSettings.qml" }
    Loader { id: id_dockedDialog; objectName: "id_dockedDialog"; source: "qrc:/src/resource/CraftDockedDialog.qml" }
    Loader { id: id_cutRangeDialog; objectName: "id_cutRangeDialog"; source: "qrc:/src/resource/CutRangeDialog.qml" }
    Loader { id: id_aboutDialog; objectName: "id_aboutDialog"; source: "qrc:/src/resource/AboutDialog.qml" }
    Loader { id: id_markSettingDialog; objectName: "id_markSettingDialog"; source: "qrc:/src/resource/MarkSettingDialog.qml" }
    Loader { id: id_DatumSettingDialog; objectName: "id_DatumSettingDialog"; source: "qrc:/src/resource/DatumSettingDialog.qml" }
    Loader { id: id_ParameterLibraryDialog; objectName: "id_ParameterLibraryDialog"; source: "qrc:/src/resource/ParameterLibraryDialog.qml" }
    Loader { id: id_OptimSettingDialog; objectName: "id_OptimSettingDialog"; source: "qrc:/src/resource/OptimSettingDialog.qml" }
    Loader { id: id_SystemParameterDialog; objectName: "id_SystemParameterDialog"; source: "qrc:/src/resource/SystemParameterDialog.qml" }
    Loader { id: id_PowerMappingDialog; objectName: "id_PowerMappingDialog"; source: "qrc:/src/resource/PowerMappingDialog.qml" }
    Loader { id: id_adminDialog; objectName: "id_adminDialog"; source: "qrc:/src/resource/AdminDoalog.qml" }
    Loader { id: id_PDeviationSetting; objectName: "id_PDeviationSetting"; source: "qrc:/src/resource/DeviationSetting.qml" }
    Loader { id: id_MachineSetting; objectName: "id_MachineSetting"; source: "qrc:/src/resource/MachineSettingDialog.qml" }
    Loader { id: id_MultipleProcessing; objectName: "id_MultipleProcessing"; source: "qrc:/src/resource/MultipleProcessingDialog.qml" }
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
