import QtQuick 2.15

// The 2-D flying values of one layer; the drilling-parameter panel opens it for its layer and
// hides itself meanwhile.
KWindow {
    id: root

    objectName: "fly2DCutDialog"
    title: qsTr("飞行参数Fly")
    width: Math.max(660, id_panel.implicitWidth)
    height: Math.max(400, id_panel.implicitHeight + 45)

    // The panel (an item or a window) hidden while this one shows.
    property QtObject hiddenPanel: null
    onVisibleChanged: {
        if (!hiddenPanel)
            return
        hiddenPanel.visible = !visible
        // Only the opening that hid the panel brings it back.
        if (!visible)
            hiddenPanel = null
    }

    Fly2DCutPanel {
        id: id_panel
        y: 45
        width: root.width
    }
}
