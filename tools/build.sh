# Install, configure and build (sourced by test.sh and run.sh).
vq_build() {
  bash "$repo/tools/install-deps.sh"
  VQ_BUILD=${VQ_BUILD:-$repo/build}
  export VQ_BUILD
  # ccache hits across clones in other folders.
  export CCACHE_BASEDIR="$repo" CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=time_macros
  if [ ! -f "$VQ_BUILD/CMakeCache.txt" ]; then
    cmake -S "$repo" -B "$VQ_BUILD" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/toolchain-mingw64.cmake" >/dev/null
  fi
  cmake --build "$VQ_BUILD" -j "${VQ_JOBS:-$(nproc)}"
}
