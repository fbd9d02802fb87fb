-- What a host must see of qorWren, and small helpers shared by the session scripts.
-- Ardour hands VST3 parameters to Lua as normalised values (0..1), indexed in the plug-in's
-- parameter order, with the wrapper's bypass parameter last.

local E = {}

-- Plain defaults as an instance shows them (the default preset sets the diode to -0.45), with
-- the range each one is normalised over; skewed ranges give the value at their centre.
local function linear (lo, hi) return { lo = lo, hi = hi } end
local function centred (lo, hi, centre) return { lo = lo, hi = hi, centre = centre } end

E.parameters = {
    { name = "01. Input",                   default = 0.0,       range = linear (-24, 24) },
    { name = "02. Output",                  default = 0.0,       range = linear (-24, 24) },
    { name = "03. Feedback compression",    default = 0.0,       range = linear (0, 1) },
    { name = "04. Threshold",               default = -6.0,      range = linear (-60, 0) },
    { name = "05. Ratio",                   default = 4.2144203, range = linear (0, 9.9) },
    { name = "06. Knee",                    default = 0.0,       range = linear (0, 1.92) },
    { name = "07. Attack",                  default = 10.0,      range = centred (0, 250, 30) },
    { name = "08. Release",                 default = 100.0,     range = centred (0, 2500, 300) },
    { name = "09. Auto Release",            default = 0.0,       range = linear (0, 1) },
    { name = "10. Lock time",               default = 0.0,       range = linear (0, 200) },
    { name = "11. Env/GR follower",         default = 1.0,       range = linear (0, 1) },
    { name = "12. Diode",                   default = -0.45,     range = linear (-1, -0.4) },
    { name = "13. SC filter freq.",         default = 15.0,      range = centred (15, 20000, 1000) },
    { name = "14. SC Filter type",          default = 0.0,       range = linear (0, 2) },
    { name = "15. SC Filter on/off",        default = 0.0,       range = linear (0, 1) },
    { name = "16. Left/Right <-> MID/SIDE", default = 0.0,       range = linear (0, 1) },
    { name = "17. Channel ballance",        default = 0.0,       range = linear (-96, 96) },
    { name = "18. Link channels",           default = 0.0,       range = linear (0, 1) },
    { name = "19. Dry/Wet",                 default = 100.0,     range = linear (0, 100) },
    { name = "20. Master",                  default = 0.0,       range = linear (-24, 24) },
    { name = "21. On/Off",                  default = 1.0,       range = linear (0, 1) },
}
E.bypassName = "Bypass"
E.bypassDefault = 0.0

-- The framework's normalisation: a power law whose exponent puts the centre at 0.5.
function E.normalised (p)
    local r = p.range
    local proportion = (p.default - r.lo) / (r.hi - r.lo)
    if r.centre == nil then
        return proportion
    end
    local skew = math.log (0.5) / math.log ((r.centre - r.lo) / (r.hi - r.lo))
    return proportion ^ skew
end

E.failures = 0

function E.fail (text)
    E.failures = E.failures + 1
    print ("FAIL: " .. text)
end

function E.check (condition, text)
    if not condition then
        E.fail (text)
    end
    return condition
end

-- Ends a script: the driver reads this line (Ardour's Lua tool exits 0 after most errors).
function E.finish ()
    if E.failures == 0 then
        print ("RESULT: PASS")
    else
        print ("RESULT: FAIL (" .. E.failures .. " checks)")
    end
end

-- "index=value" arguments: the normalised values the test sets through the host.
function E.parse_settings (args, first)
    local settings = {}
    for i = first, #args do
        local index, value = string.match (args[i], "^(%d+)=([%d%.]+)$")
        assert (index ~= nil, "bad setting " .. tostring (args[i]))
        settings[#settings + 1] = { index = tonumber (index), value = tonumber (value) }
    end
    return settings
end

-- The one track of a test session and the qorWren insert on it.
function E.find_plugin (track)
    for i = 0, 32 do
        local proc = track:nth_plugin (i)
        if proc:isnil () then
            break
        end
        if proc:display_name () == "qorWren" then
            return proc
        end
    end
    return nil
end

function E.parameter_count (proc)
    return proc:to_plugininsert ():plugin (0):parameter_count ()
end

function E.value (proc, index)
    local value = ARDOUR.LuaAPI.get_processor_param (proc, index)
    return value
end

-- Names in order, the bypass parameter last and nothing else.
function E.check_parameter_list (proc)
    local plugin = proc:to_plugininsert ():plugin (0)
    local count = plugin:parameter_count ()
    E.check (count == #E.parameters + 1,
             string.format ("the host sees %d parameters, expected %d and the bypass", count, #E.parameters))
    for i, p in ipairs (E.parameters) do
        local label = plugin:parameter_label (i - 1)
        E.check (label == p.name, string.format ("parameter %d is named '%s', expected '%s'", i - 1, label, p.name))
    end
    local last = plugin:parameter_label (#E.parameters)
    E.check (last == E.bypassName, string.format ("the last parameter is '%s', expected '%s'", last, E.bypassName))
end

function E.write_values (path, proc)
    local f = assert (io.open (path, "w"))
    for i = 0, E.parameter_count (proc) - 1 do
        f:write (string.format ("%d %.9g\n", i, E.value (proc, i)))
    end
    f:close ()
end

function E.read_values (path)
    local values = {}
    for line in io.lines (path) do
        local index, value = string.match (line, "^(%d+) (%S+)$")
        values[tonumber (index)] = tonumber (value)
    end
    return values
end

return E
