import QtQuick 2.15
import QtQuick.Controls 2.15

// Placeholder main window until the real one lands.
ApplicationWindow {
    visible: true
    width: 1280
    height: 800
    title: actionDispatch.appVer
    color: "#1e3a5f"

    Label {
        anchors.centerIn: parent
        text: actionDispatch.appVer
        color: "white"
    }

    // Opens itself when start-up asks for the login.
    Loader {
        source: "qrc:/src/resource/AdminDoalog.qml"
    }
}
