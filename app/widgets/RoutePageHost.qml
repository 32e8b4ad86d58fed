import QtQuick
import Tamiro

// The page of the router's current location, picked from the table its user supplies (see
// RoutePageSelector for the entries):
//
//     RoutePageHost {
//         router: app.router
//         pages: ({
//             "tasks": { source: "qrc:/qt/qml/Tamiro/screens/tasks/TaskListScreen.qml",
//                        properties: { "router": app.router },
//                        params: { "roomId": 0 },
//                        fallback: placeholder },
//             "dm": { component: dmWelcome }
//         })
//         defaultPage: ({ component: placeholder })
//     }
//
// The page fills the host; the host is a focus scope that gives the page its focus.
FocusScope {
    id: host

    property var router: null
    property var pages: ({})
    property var defaultPage: ({})
    // Set: every location inside the home shell is this page of the table.
    property string shellPage: ""
    // The objectName of the loader that holds the page.
    property alias loaderName: loader.objectName

    readonly property alias item: loader.item
    readonly property alias pageName: selector.pageName
    readonly property alias pageKey: selector.pageKey

    function setKnownProperties(properties) {
        for (const name in properties) {
            if (loader.item && loader.item.hasOwnProperty(name))
                loader.item[name] = properties[name]
        }
    }

    RoutePageSelector {
        id: selector
        router: host.router
        pages: host.pages
        defaultPage: host.defaultPage
        shellPage: host.shellPage
        pageOpen: loader.item !== null

        onLoadRequested: (source, properties, component) => {
            loader.sourceComponent = undefined
            loader.source = ""
            if (source.toString() !== "") {
                loader.setSource(source, properties)
                if (loader.status !== Loader.Error)
                    return
            }
            loader.sourceComponent = component ? component : undefined
            host.setKnownProperties(properties)
        }
        onUpdateRequested: properties => host.setKnownProperties(properties)
    }

    Loader {
        id: loader
        anchors.fill: parent
        focus: true
    }

    Component.onCompleted: selector.show()
}
