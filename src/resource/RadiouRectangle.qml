import QtQuick 2.15
import QtQuick.Controls 2.15
import "NumberText.js" as NumberText

// A rounded rectangle from its centre, size and corner radius (the work settings' values).
KWindow {
    id: root

    objectName: "radiouRectangle"
    title: qsTr("圆角矩形")
    width: Math.max(300, id_body.implicitWidth + 40)
    height: id_body.implicitHeight + id_ok.height + 80

    readonly property var fields: [[id_x, "fRadiusRectangleX"], [id_y, "fRadiusRectangleY"],
        [id_w, "fRadiusRectangleWidth"], [id_h, "fRadiusRectangleHeight"], [id_r, "fRadius"]]

    // A numeric edit goes to its setting at once.
    function store(field, name) {
        var v = NumberText.real(field.editText)
        if (v !== undefined && v !== workParamSettings[name])
            workParamSettings[name] = v
    }

    function apply() {
        for (var i = 0; i < fields.length; ++i) {
            if (NumberText.real(fields[i][0].editText) === undefined) {
                workParamSettings.saveFailed()
                return
            }
        }
        for (var j = 0; j < fields.length; ++j)
            store(fields[j][0], fields[j][1])
        markAction.drawRadiusRectangle()
        workParamSettings.saveSuccessed()
        root.closeWindow()
    }

    Column {
        id: id_body
        x: 20
        y: 40
        spacing: 12

        KGroupBox {
            title: qsTr("矩形中心")
            KFieldColumn {
                KTextEdit { id: id_x; objectName: "centreX"; caption.text: "X"; unit.text: "mm"
                    displayText: String(workParamSettings.fRadiusRectangleX)
                    onEditTextChanged: root.store(id_x, "fRadiusRectangleX") }
                KTextEdit { id: id_y; objectName: "centreY"; caption.text: "Y"; unit.text: "mm"
                    displayText: String(workParamSettings.fRadiusRectangleY)
                    onEditTextChanged: root.store(id_y, "fRadiusRectangleY") }
            }
        }
        KFieldColumn {
            KTextEdit { id: id_w; objectName: "width"; caption.text: qsTr("宽度:"); unit.text: "mm"
                displayText: String(workParamSettings.fRadiusRectangleWidth)
                onEditTextChanged: root.store(id_w, "fRadiusRectangleWidth") }
            KTextEdit { id: id_h; objectName: "height"; caption.text: qsTr("高度:"); unit.text: "mm"
                displayText: String(workParamSettings.fRadiusRectangleHeight)
                onEditTextChanged: root.store(id_h, "fRadiusRectangleHeight") }
            KTextEdit { id: id_r; objectName: "radius"; caption.text: qsTr("圆角半径:"); unit.text: "mm"
                displayText: String(workParamSettings.fRadius)
                onEditTextChanged: root.store(id_r, "fRadius") }
        }
    }

    KButton {
        id: id_ok
        objectName: "ok"
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        text: qsTr("确定")
        onClicked: root.apply()
    }
}
