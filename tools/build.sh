# Install, configure and build (sourced by test.sh, bench.sh and run.sh).
vq_build() {
  bash "$repo/tools/install-deps.sh"
  VQ_BUILD=${VQ_BUILD:-$repo/build}
  export VQ_BUILD
  # ccache hits across clones in other folders, also for the units built on
  # precompiled headers.
  export CCACHE_BASEDIR="$repo" CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=time_macros,pch_defines,include_file_mtime,include_file_ctime
  if [ ! -f "$VQ_BUILD/CMakeCache.txt" ]; then
    cmake -S "$repo" -B "$VQ_BUILD" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/toolchain-mingw64.cmake" >/dev/null
  fi
  cmake --build "$VQ_BUILD" -j "${VQ_JOBS:-$(nproc)}"
}

# Builds, then opens a Wine session for a run of many programs of the build
# (sourced by test.sh and bench.sh); the session ends when the script exits.
vq_build_session() {
  vq_build
  source "$repo/tools/wine-env.sh"
  vq_wine_env "$VQ_BUILD" "$VQ_BUILD/bin"
  vq_wine_prefix
  vq_wine_session || exit 1
  trap vq_wine_session_end EXIT
}
