-- Reopens a saved session (in a process of its own, as a user reopening a project would) and
-- checks that the plug-in came back with every parameter value it was saved with.
-- Arguments: expected.lua, session folder, session name, sample rate, values file.

local E = dofile (arg[1])
local folder, name = arg[2], arg[3]
local rate, valuesFile = tonumber (arg[4]), arg[5]

local session = load_session (folder, name)
assert (session ~= nil, "Ardour could not open the session")
E.check (Session:nominal_sample_rate () == rate,
         string.format ("the session reopened at %d Hz, expected %d", Session:nominal_sample_rate (), rate))

local track = Session:route_by_name ("T")
assert (not track:isnil (), "the session lost its track")
local proc = E.find_plugin (track)
assert (proc ~= nil, "the session lost the plug-in (or Ardour could not load it)")
local insert = proc:to_plugininsert ()

E.check_parameter_list (proc)
E.check (insert:signal_latency () == 0, string.format ("the plug-in reports %d samples of latency", insert:signal_latency ()))

local saved = E.read_values (valuesFile)
local count = E.parameter_count (proc)
for i = 0, count - 1 do
    local value = E.value (proc, i)
    local label = insert:plugin (0):parameter_label (i)
    -- Host values are normalised plain values, which the plug-in keeps on its own steps.
    E.check (saved[i] ~= nil and math.abs (value - saved[i]) <= 2.0e-5,
             string.format ("'%s' came back as %.7f, saved as %s", label, value, tostring (saved[i])))
end

-- The block size the session tools run with (the dummy backend's default); the offline
-- reference render uses the same.
print (string.format ("BLOCKSIZE %d", Session:get_block_size ()))
E.finish ()
