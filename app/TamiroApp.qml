import QtQuick
import Tamiro

// The application root: shows the page of the router's current location. Pages inside the
// home shell are handed to the shell (shell/AdaptiveHomeShell.qml, given the router and the
// container), which stays while the location moves between its pages; every other page is
// created anew when its page key changes. Input reaches the controls untouched: the controller
// only watches it.
Item {
    id: app

    property RootController controller: RootController {
        window: app.Window.window
    }
    readonly property var router: controller.router

    // What the current page is: the shell, or one of the top-level pages.
    readonly property string pageName: router ? (router.inShell ? "shell" : router.routeName) : ""
    readonly property string pageKey: router ? (router.inShell ? "shell" : router.pageKey) : ""

    anchors.fill: parent

    Component {
        id: loginPage
        LoginScreen {}
    }
    Component {
        id: tenantsPage
        TenantSelectScreen {}
    }
    Component {
        id: noTenantPage
        NoTenantPage {}
    }
    Component {
        id: notFoundPage
        UnknownLocationPage {
            location: app.router ? (app.router.params.location || app.router.location) : ""
            onBackRequested: app.controller.go("/rooms")
        }
    }
    Component {
        id: shellPlaceholder
        // Until the home shell exists: the caption strip and the welcome pane.
        WindowsCaptionBar {
            DesktopWelcomeScreen {
                anchors.fill: parent
            }
        }
    }

    Loader {
        id: page
        objectName: "page"
        anchors.fill: parent
        focus: true

        property string loadedKey

        function componentFor(name) {
            switch (name) {
            case "login": return loginPage
            case "tenants": return tenantsPage
            case "noTenant": return noTenantPage
            case "notFound": return notFoundPage
            default: return null
            }
        }

        function show() {
            if (loadedKey === app.pageKey && item)
                return
            loadedKey = app.pageKey
            sourceComponent = undefined
            source = ""
            if (app.pageName === "shell") {
                setSource("qrc:/qt/qml/Tamiro/shell/AdaptiveHomeShell.qml",
                          { "router": app.router, "container": app.controller.container })
                if (status === Loader.Error)
                    sourceComponent = shellPlaceholder
            } else {
                sourceComponent = componentFor(app.pageName)
            }
        }

        Component.onCompleted: show()
        Connections {
            target: app
            function onPageKeyChanged() { page.show() }
        }
    }
}
