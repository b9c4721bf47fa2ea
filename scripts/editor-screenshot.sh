#!/usr/bin/env bash
# Makes docs/editor-neovim.png: Neovim in an xterm on a virtual display, with
# the configuration of docs/editors.md, on the broken example game, showing
# the diagnostics hxhost lsp published and the hover of a key. Needs xvfb,
# xterm, x11-apps (xwd) and neovim; hxhost from build/ unless HXHOST is set.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
hxhost=${HXHOST:-$root/build/hxhost}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$root/docs/examples/broken" "$work/broken"
python3 - "$root/docs/editors.md" "$hxhost" > "$work/init.lua" <<'PY'
import json, sys
text = open(sys.argv[1]).read()
block = text[text.index('<!-- neovim-config-begin -->'):text.index('<!-- neovim-config-end -->')]
print('vim.g.hxhost = ' + json.dumps(sys.argv[2]))
print(block[block.index('```lua') + 6:block.rindex('```')])
PY
cat >> "$work/init.lua" <<'LUA'
vim.o.termguicolors = false
vim.o.number = true
vim.o.signcolumn = 'yes'
vim.cmd('highlight NormalFloat ctermbg=237 ctermfg=252')
vim.cmd('highlight SignColumn ctermbg=none')
vim.api.nvim_create_autocmd('VimEnter', { callback = function()
  vim.wait(60000, function() return #vim.diagnostic.get(0) >= 4 end, 50)
  vim.api.nvim_win_set_cursor(0, { 9, 20 })  -- on "attn" of "beep"
  vim.lsp.buf.hover()
  vim.wait(60000, function() return #vim.api.nvim_list_wins() > 1 end, 50)
  vim.cmd('redraw!')
  vim.defer_fn(function() vim.fn.writefile({ 'ready' }, os.getenv('READY')) end, 500)
end })
LUA
cat > "$work/run.sh" <<'SH'
#!/usr/bin/env bash
set -euo pipefail
READY=$WORK/ready xterm -geometry 112x24 -fa 'DejaVu Sans Mono' -fs 11 -bg '#1e1e1e' -fg '#d4d4d4' \
    -e nvim -u "$WORK/init.lua" -i NONE "$WORK/broken/scripts/sounds.txt" &
term=$!
for _ in $(seq 600); do [ -f "$WORK/ready" ] && break; sleep 0.1; done
[ -f "$WORK/ready" ] || { echo "Neovim did not show the diagnostics and the hover" >&2; kill $term; exit 1; }
xwd -root -silent > "$WORK/screen.xwd"
kill $term
SH
chmod +x "$work/run.sh"
WORK=$work HOME=$work XDG_STATE_HOME=$work/state XDG_CACHE_HOME=$work/cache \
    xvfb-run -a -s "-screen 0 1000x420x24 -nolisten tcp" "$work/run.sh"
python3 "$root/scripts/xwd-to-png.py" "$work/screen.xwd" "$root/docs/editor-neovim.png"
echo "wrote docs/editor-neovim.png"
