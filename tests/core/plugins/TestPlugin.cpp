// A plug-in library for the plug-in list tests. Each variant is built with its
// own compile definitions: PLUGIN_GROUP, PLUGIN_MODULE, PLUGIN_VERSION (texts),
// PLUGIN_ENGINE (0 the program's engine, 1 no database, 2 a foreign engine) and
// PLUGIN_WITHOUT_INTERFACE / PLUGIN_WITHOUT_VERSION to leave an entry point out.

#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

#ifndef PLUGIN_WITHOUT_INTERFACE
PLUGIN_EXPORT int DLLINTERFACE()
{
    return 1;
}
#endif

PLUGIN_EXPORT int DLLACTIVATE()
{
    return 1;
}

#ifndef PLUGIN_WITHOUT_VERSION
PLUGIN_EXPORT const char *DLLGETVERSION(int item)
{
    static const char *const engines[] = {"KALVORIX-SQL", "<NODATABASE>", "FremdDB-4.75"};
    switch (item) {
    case 0:
        return "Testmodul " PLUGIN_MODULE " der Gruppe " PLUGIN_GROUP;
    case 1:
        return PLUGIN_GROUP;
    case 2:
        return PLUGIN_MODULE;
    case 3:
        return PLUGIN_VERSION;
    case 4:
        return engines[PLUGIN_ENGINE];
    case 5:
        return "GCC";
    default:
        return "";
    }
}
#endif
