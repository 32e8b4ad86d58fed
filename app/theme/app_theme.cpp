#include "app_theme.h"

namespace tamiro {

AppThemeData buildAppTheme()
{
    // The defaults of AppThemeData are the theme; one place to change it.
    return AppThemeData{};
}

} // namespace tamiro
