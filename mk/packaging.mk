# The Debian package: `make package` builds $(PKG_BUILD)/velora_VERSION_ARCH.deb with CPack,
# for the prefix /usr; `make test-package`, which `make test` runs, checks it.
PKG_BUILD ?= build-pkg
# The package this build made, by the name cpack gave it: an older one may lie beside it.
PKG_FILE_LIST = $(PKG_BUILD)/package-file

# Debian's own compiler and linker hardening, as a package built by Debian tools would have it.
PKG_BUILDFLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
PKG_CXXFLAGS = $(shell $(PKG_BUILDFLAGS) CPPFLAGS) $(shell $(PKG_BUILDFLAGS) CXXFLAGS)
PKG_LDFLAGS = $(shell $(PKG_BUILDFLAGS) LDFLAGS)

.PHONY: package test-package test-package-install

# Only what the package holds is built, and cpack is kept from building the rest (the tests).
# Warnings stay warnings here, in CI too, as in a build by Debian's tools.
package: deps-test
	cmake -S . -B $(PKG_BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
	  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON -DVELORA_TESTS=ON -DVELORA_PACKAGE_TESTS=ON -DVELORA_WERROR=OFF \
	  "-DCMAKE_CXX_FLAGS=$(PKG_CXXFLAGS)" "-DCMAKE_EXE_LINKER_FLAGS=$(PKG_LDFLAGS)"
	cmake --build $(PKG_BUILD) -j$(JOBS) --target velora velora_package_files
	cd $(PKG_BUILD) && cpack -G DEB | tee cpack.log
	@sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$$/\1/p' $(PKG_BUILD)/cpack.log >$(PKG_FILE_LIST)
	@test "$$(wc -l <$(PKG_FILE_LIST))" -eq 1 || { echo "cpack named no single package" >&2; exit 1; }
	@ls -l "$$(cat $(PKG_FILE_LIST))"

test-package: package
	cd $(PKG_BUILD) && ctest -L packaging --output-on-failure

# Installed with apt, started as its menu entry starts it, and removed again.
# After test-package, which built the package and checked it unpacked.
test-package-install: package
	bash packaging/tests/check-installed.sh "$$(cat $(PKG_FILE_LIST))"

TEST_EXTRA += test-package test-package-install
