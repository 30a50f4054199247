# Sourced by the build and test scripts. Configures a build tree from its CMake preset
# (Ninja, see CMakePresets.json), starting the tree afresh when an earlier build made it
# with another generator (make, before the presets named Ninja). ccache takes paths inside
# the clone as relative to it, so objects compiled in another clone serve this one too, and
# caches what the test programs compile with their precompiled headers only with the
# sloppiness below (no source uses the time macros).
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=true CCACHE_SLOPPINESS=pch_defines,time_macros

# configure_preset PRESET [CMAKE_ARGUMENT...]
configure_preset() {
    local preset=$1
    shift
    local tree=build # the trees as CMakePresets.json places them
    [ "$preset" = release ] || tree=build-$preset
    if [ -f "$tree/CMakeCache.txt" ] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$tree/CMakeCache.txt"; then
        echo "$tree/ was made by another generator: configuring it afresh"
        rm -rf "$tree"
    fi
    cmake --preset "$preset" "$@" >/dev/null
}
