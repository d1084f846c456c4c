import QtQuick 2.15
import QtQuick.Controls 2.15

// The hub's progress of a long drawing check: shown while it runs; closing it cancels.
KWindow {
    id: root

    title: qsTr("进度")
    width: Math.max(360, id_title.implicitWidth + 60)
    height: 170

    // The hub names its steps untranslated; the window shows them in the interface language.
    function shownTitle(t) {
        if (t === "引线检查中，请稍等 ")
            return qsTr("引线检查中，请稍等 ")
        if (t === "引线修复中，请稍等 ")
            return qsTr("引线修复中，请稍等 ")
        return t
    }

    onVisibleChanged: {
        if (!visible && actionDispatch.isProcessDialogShow)
            actionDispatch.isProcessDialogShow = false
    }

    Connections {
        target: actionDispatch
        function onIsProcessDialogShowChanged() {
            if (actionDispatch.isProcessDialogShow)
                root.visible = true
            else if (root.visible)
                root.closeWindow()
        }
    }

    Column {
        x: 30
        y: 45
        width: root.width - 60
        spacing: 10
        Text { id: id_title; objectName: "progressTitle"; text: root.shownTitle(actionDispatch.progressDialogTitle) }
        ProgressBar { objectName: "progressBar"; width: parent.width; from: 0; to: 1; value: actionDispatch.progressDialogRatio }
    }

    KButton {
        objectName: "cancel"
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        text: qsTr("取消")
        onClicked: actionDispatch.isProcessDialogShow = false
    }
}
