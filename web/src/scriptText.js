// Values written into scripts: strings quoted with their backslashes and quotes escaped, so
// that a name or a path the user typed stays one argument.

export function scriptString(text) {
  return `"${String(text).replace(/\\/g, '\\\\').replace(/"/g, '\\"')}"`;
}
