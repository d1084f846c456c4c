import QtQuick 2.15

// The 2-D flying values of one layer; the drilling-parameter panel opens it for its layer and
// hides itself meanwhile.
KWindow {
    id: root

    objectName: "fly2DCutDialog"
    title: qsTr("飞行参数Fly")
    width: Math.max(660, id_panel.implicitWidth)
    height: Math.max(400, id_panel.implicitHeight + 45)

    // The panel hidden while this one shows.
    property Item hiddenPanel: null
    onVisibleChanged: {
        if (hiddenPanel)
            hiddenPanel.visible = !visible
    }

    Fly2DCutPanel {
        id: id_panel
        y: 45
        width: root.width
    }
}
