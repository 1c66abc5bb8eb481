// The page is built into the folder the shell serves: VRDL2_WEB_OUT (set by the CMake build
// to BUILD/web), else dist/. Relative asset links (./assets/...) let the server add its token
// to them.
import { defineConfig } from 'vite';

export default defineConfig({
  base: './',
  build: {
    outDir: process.env.VRDL2_WEB_OUT || 'dist',
    emptyOutDir: true,
    // One script and one style sheet: the server gives every asset link of index.html the
    // token, and chunks loaded from scripts would not carry it.
    cssCodeSplit: false,
    modulePreload: false,
    rollupOptions: { output: { inlineDynamicImports: true } },
    chunkSizeWarningLimit: 2000,
  },
});
